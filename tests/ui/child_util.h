#pragma once
// The test program run again as a child on one of its DISABLED_ tests: for cases that need
// another user, a file system of their own or a kill.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <unistd.h>

namespace childtest {

// The test program run again on one of its DISABLED_ tests, with `wrapper` (another user, say)
// in front of it.
struct Child {
  int code = -1;
  QByteArray output;
};
inline Child runchild(const QString& test, const QProcessEnvironment& env,
                      QStringList wrapper = {}) {
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  QStringList args{QCoreApplication::applicationFilePath(), "--gtest_filter=" + test,
                   "--gtest_also_run_disabled_tests"};
  const QString program = wrapper.isEmpty() ? args.takeFirst() : wrapper.takeFirst();
  child.start(program, wrapper + args);
  Child result;
  if (!child.waitForFinished(300000)) child.kill();
  child.waitForFinished();
  result.output = child.readAll();
  result.code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  return result;
}

// The child's environment: its temporary folders under `tmp`, which the parent removes.
inline QProcessEnvironment childenv(const QString& tmp) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TMPDIR"), tmp);
  return env;
}

// The child run as a user other than root, to whom permissions apply: as itself when it is not
// root, else as nobody through setpriv, in `env` with a home of /tmp. skipped gets the reason
// when no other user can run it here.
inline Child runasuser(const QString& test, QProcessEnvironment env, QString& skipped) {
  if (::geteuid() != 0) return runchild(test, env);
  const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
  if (setpriv.isEmpty()) {
    skipped = QStringLiteral("setpriv is needed to test as another user");
    return {};
  }
  env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
  env.remove(QStringLiteral("TMPDIR"));
  env.remove(QStringLiteral("XDG_CONFIG_HOME"));
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  Child child =
      runchild(test, env, {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  if (child.output.contains("Permission denied") && !child.output.contains("[ RUN"))
    skipped = QStringLiteral("the test program cannot run as another user here");
  return child;
}

} // namespace childtest
