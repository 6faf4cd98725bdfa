// Big-panel benchmark (issue 16): what a person meets with a large file in panel 1, against
// Qt's own editor as the yardstick. Every case runs in a process of its own (this program
// started again with --case), so that one case's memory and caches do not colour the next.
//
//   bench_bigpanel [--mb 100] [--keymb 50] [--gb 1] [--keys 200] [--qtline-mb 1]
//                  [--only open,fresh,keys,commands,files] [--encoding utf8|cp1252] [--text mixed]
//                  [--dir FOLDER]
//
// open      a file of MB of 80-character lines, and one of a single MB line, opened through
//           the window's own open path (a file dropped onto panel 1) to the panel's first
//           paint, warm; Qt's editor given the same text (converted, setPlainText, painted).
//           Qt's editor takes about a minute for a single 1 MB line, so its single-line side
//           opens only --qtline-mb.
// fresh     a GB file written, synced and dropped from the page cache, then opened: time to
//           the first paint and memory per byte of text (resident growth, and the peak).
// keys      keystrokes with counting while typing on: p50, p99 and the worst of --keys keys
//           (key press, the change handler's count, the repaint), in the middle of --keymb of
//           lines, at the end of the GB text, and in a single --mb line; the first key after
//           a jump to the far end is one of them. A Page Down with its repaint likewise.
// commands  Count, Convert, Find Next of a word that is not there (a scan of the whole
//           text), Replace All and Save of the GB panel, each against the engine's or the
//           disk's own time for the same work on the same bytes in one piece.
// files     a GB file of lines in --encoding (UTF-8 with a third of its characters outside
//           ASCII, or Windows-1252 with its accented letters as single bytes), opened warm
//           through the window's open path and saved through a save history entry, each
//           against the disk's own time to read or write the same bytes (issue 17).
// Not a test: it prints figures. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "app/lexitallyU.h"
#include "benchutil.h"
#include "engine/counting.h"
#include "engine/findnext.h"
#include "engine/replace.h"
#include "platform/cp1252.h"
#include "platform/finddialogs.h"
#include "platform/memo.h"
#include "settings/settings.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using bench::timems;

struct Args {
  std::size_t mb = 100, keymb = 50, gb = 1, qtlinemb = 1;
  int keys = 200;
  QString only = QStringLiteral("open,fresh,keys,commands");
  QString dir;
  QString encoding = QStringLiteral("utf8");
  QString text = QStringLiteral("ascii"); // keys and commands: "mixed" for UTF-8 prose
  QString kase;                           // the case a child process runs
  QString shape;
};

// A field of /proc/self/status in MB.
double statusmb(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
      return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
  return -1;
}

// English-like prose in lines of about 80 characters with CR LF, or one line without breaks.
std::string makeencoded(std::size_t size, bool utf8);

std::string maketext(std::size_t size, bool oneline) {
  static constexpr std::string_view kWords[] = {"the",   "of",      "and",     "to",   "panel",
                                                "count", "window",  "text",    "a",    "word",
                                                "with",  "letters", "quickly", "it's", "large"};
  std::mt19937 rng(7);
  std::string text;
  text.reserve(size + 96);
  std::size_t line = 0;
  while (text.size() < size) {
    const std::string_view word = kWords[rng() % std::size(kWords)];
    if (!oneline && text.size() - line + word.size() > 78) {
      text += "\r\n";
      line = text.size();
    } else if (!text.empty()) {
      text += ' ';
    }
    text += word;
  }
  text.resize(size);
  if (text.back() == '\r') text.back() = '.';
  return text;
}

// The text of the keys and commands cases: the English-like prose, or with --text mixed the
// UTF-8 prose of the files case (a third of its characters outside ASCII), its line breaks
// made blanks for a single line.
std::string benchtext(const Args& a, std::size_t size, bool oneline) {
  if (a.text != QLatin1String("mixed")) return maketext(size, oneline);
  std::string text = makeencoded(size, true);
  if (oneline)
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
      text.replace(at, 2, "  ");
  return text;
}

QString writefile(const QString& dir, const char* name, const std::string& text, bool fresh) {
  const QString path = dir + '/' + QString::fromLatin1(name);
  const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (std::size_t at = 0; fd >= 0 && at < text.size();) {
    const ssize_t n =
        ::write(fd, text.data() + at, std::min<std::size_t>(text.size() - at, 1 << 24));
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  if (fd >= 0 && fresh) {
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); // the next read comes from the disk
  }
  if (fd >= 0) ::close(fd);
  return path;
}

// The window's own open path: a file dropped onto panel 1, then the first paint.
double openinwindow(TmainF& w, const QString& path) {
  return timems([&] {
    w.Memo1DragDrop(path);
    w.Memo1->repaint();
  });
}

void caseopen(const Args& a) {
  const bool oneline = a.shape == QLatin1String("line");
  QTemporaryDir tmp(a.dir.isEmpty() ? QDir::tempPath() + "/bigpanel-XXXXXX" : a.dir + "/bp-XXXXXX");
  const std::size_t size = a.mb * 1000 * 1000;
  const QString path = writefile(tmp.path(), "open.txt", maketext(size, oneline), false);
  bench::TBenchWindow bw;
  settings.typecount = false;
  const double ms = openinwindow(bw.window(), path);
  std::printf("RESULT panel %s %zu MB %.1f ms\n", oneline ? "line" : "lines", a.mb, ms);
}

void caseopenqt(const Args& a) {
  const bool oneline = a.shape == QLatin1String("line");
  const std::size_t size = (oneline ? a.qtlinemb : a.mb) * 1000 * 1000;
  const std::string text = maketext(size, oneline);
  QPlainTextEdit editor;
  editor.resize(760, 140);
  editor.show();
  (void)QTest::qWaitForWindowExposed(&editor);
  const double ms = timems([&] {
    editor.setPlainText(platform::editortext(platform::crlftext(text)));
    editor.repaint();
  });
  std::printf("RESULT qt %s %zu MB %.1f ms\n", oneline ? "line" : "lines", size / 1000000, ms);
}

void casefresh(const Args& a) {
  QTemporaryDir tmp(a.dir.isEmpty() ? QDir::tempPath() + "/bigpanel-XXXXXX" : a.dir + "/bp-XXXXXX");
  const std::size_t size = a.gb * 1000 * 1000 * 1000;
  QString path;
  {
    const std::string text = maketext(size, false);
    path = writefile(tmp.path(), "fresh.txt", text, true);
  }
  bench::TBenchWindow bw;
  settings.typecount = false;
  const double before = statusmb("VmRSS");
  const double ms = openinwindow(bw.window(), path);
  const double after = statusmb("VmRSS");
  std::printf("RESULT fresh %zu GB %.1f ms\n", a.gb, ms);
  std::printf("RESULT memory %.3f bytes per byte resident, peak %.0f MB\n",
              (after - before) * 1048576.0 / double(size), statusmb("VmHWM"));
}

struct Figures {
  double p50 = 0, p99 = 0, max = 0;
};

Figures figuresof(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return {};
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)], v.back()};
}

// Keys typed into panel 1 with counting while typing on, each with its repaint.
void typekeys(TmainF& w, const char* label, int count, bool farjump) {
  settings.typecount = true;
  settings.specificwords = false;
  w.updateviewkind();
  w.Memo1->setFocus();
  QApplication::processEvents();
  w.Memo1Change();
  std::vector<double> times;
  if (farjump) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target, Qt::Key_Home, Qt::ControlModifier);
    w.Memo1->repaint();
    times.push_back(timems([&] {
      QTest::keyClick(target, Qt::Key_End, Qt::ControlModifier);
      QTest::keyClick(target, 'x');
      w.Memo1->repaint();
    }));
  }
  for (int k = 0; k < count; ++k) {
    QWidget* target = QApplication::focusWidget();
    const char key = "abc de"[k % 6];
    times.push_back(timems([&] {
      if (k % 10 == 9)
        QTest::keyClick(target, Qt::Key_Backspace);
      else
        QTest::keyClick(target, key);
      w.Memo1->repaint();
    }));
  }
  const Figures f = figuresof(times);
  std::printf("RESULT keys %s p50 %.3f p99 %.3f max %.3f ms (chars %s)\n", label, f.p50, f.p99,
              f.max, w.chars1L->text().toLatin1().constData());
  std::vector<double> pages;
  QWidget* target = QApplication::focusWidget();
  QTest::keyClick(target, Qt::Key_Home, Qt::ControlModifier);
  for (int k = 0; k < 50; ++k)
    pages.push_back(timems([&] {
      QTest::keyClick(target, Qt::Key_PageDown);
      w.Memo1->repaint();
    }));
  const Figures p = figuresof(pages);
  std::printf("RESULT pagedown %s p50 %.3f p99 %.3f max %.3f ms\n", label, p.p50, p.p99, p.max);
}

void casekeys(const Args& a) {
  QTemporaryDir tmp(a.dir.isEmpty() ? QDir::tempPath() + "/bigpanel-XXXXXX" : a.dir + "/bp-XXXXXX");
  bench::TBenchWindow bw;
  TmainF& w = bw.window();
  settings.typecount = false;
  const bool oneline = a.shape == QLatin1String("line");
  const bool gb = a.shape == QLatin1String("gb");
  const std::size_t size =
      gb ? a.gb * 1000 * 1000 * 1000 : (oneline ? a.mb : a.keymb) * 1000 * 1000;
  const QString path = writefile(tmp.path(), "keys.txt", benchtext(a, size, oneline), false);
  openinwindow(w, path);
  w.Memo1->setselstart(gb ? w.Memo1->length() : w.Memo1->length() / 2);
  char label[64];
  std::snprintf(label, sizeof label, "%s %zu MB", oneline ? "line" : "lines", size / 1000000);
  typekeys(w, label, a.keys, true);
}

void casecommands(const Args& a) {
  QTemporaryDir tmp(a.dir.isEmpty() ? QDir::tempPath() + "/bigpanel-XXXXXX" : a.dir + "/bp-XXXXXX");
  const std::size_t size = a.gb * 1000 * 1000 * 1000;
  const std::string text = benchtext(a, size, false);
  const QString path = writefile(tmp.path(), "cmd.txt", text, false);
  const engine::SplitText whole{text, {}};

  // The yardsticks: the engine and the disk on the same bytes in one piece, read as UTF-8 as
  // the panels hold their text.
  constexpr auto kUtf8 = engine::Encoding::utf8;
  const double enginecount = timems([&] {
    volatile auto c = engine::countchars(whole, kUtf8) + engine::countwords(whole, kUtf8);
    (void)c;
  });
  // The engine's replacement into a buffer it has filled once already: its own speed, without
  // the page faults of fresh memory that a panel's new text pays as well.
  std::string out;
  engine::replaceseq(text, "the", "THE", true, kUtf8, out);
  const double engineconvert = timems([&] {
    out.clear();
    engine::replaceseq(text, "the", "THE", true, kUtf8, out);
  });
  out = std::string();
  const double enginefind = timems([&] {
    volatile auto at = engine::findnext(whole, 0, "zqzq", true, kUtf8);
    (void)at;
  });
  // Synced, as a save is: the file is on the disk when Save reports it saved.
  const double disk = timems([&] { writefile(tmp.path(), "disk.txt", text, true); });

  bench::TBenchWindow bw;
  TmainF& w = bw.window();
  settings.typecount = false;
  openinwindow(w, path);
  const double count = timems([&] { w.CountallB->click(); });
  const double convert = timems([&] { w.ConvertallB->click(); });
  w.Memo1->setFocus();
  w.Memo1->setselstart(0);
  w.SearchMIClick();
  w.fd1->setFindText(QStringLiteral("zqzq"));
  const double find = timems([&] { w.fd1Find(); });
  w.fd1->close();
  w.ReplaceMIClick();
  w.RD1->setFindText(QStringLiteral("the"));
  w.RD1->setReplaceText(QStringLiteral("THE"));
  w.RD1->setOptions(platform::frReplaceAll | platform::frMatchCase);
  const double replaceall = timems([&] { w.RD1Replace(); });
  w.RD1->close();
  const double save = timems([&] { w.save1Hitemclicked(nullptr, tmp.filePath("saved.txt")); });
  std::printf("RESULT count %.1f ms (engine %.1f ms, x%.2f)\n", count, enginecount,
              count / enginecount);
  std::printf(
      "RESULT convert %.1f ms into two panels (engine, one pair %.1f ms, x%.2f per panel)\n",
      convert, engineconvert, convert / 2 / engineconvert);
  std::printf("RESULT find %.1f ms (engine %.1f ms, x%.2f)\n", find, enginefind, find / enginefind);
  std::printf("RESULT replaceall %.1f ms (engine's replacement %.1f ms, x%.2f)\n", replaceall,
              engineconvert, replaceall / engineconvert);
  std::printf("RESULT save %.1f ms (disk write and sync %.1f ms, x%.2f)\n", save, disk,
              save / disk);
}

// Text in a file's encoding: the prose above with words outside ASCII. In UTF-8 about a third
// of the characters are not ASCII (Greek, accented Latin, a few CJK); in Windows-1252 the
// accented letters are single bytes, so the file is plainly not UTF-8.
std::string makeencoded(std::size_t size, bool utf8) {
  static constexpr std::string_view kUtf8Words[] = {"λόγος", "καλή", "ημέρα", "café", "naïve",
                                                    "größe", "文字", "the",   "text", "año"};
  static constexpr std::string_view kCp1252Words[] = {"caf\xE9",
                                                      "na\xEFve",
                                                      "gr\xF6\xDF"
                                                      "e",
                                                      "the",
                                                      "text",
                                                      "a\xF1o",
                                                      "\x80uro",
                                                      "d\xE9j\xE0"};
  std::mt19937 rng(11);
  std::string text;
  text.reserve(size + 96);
  std::size_t line = 0;
  while (text.size() < size) {
    const std::string_view word = utf8 ? kUtf8Words[rng() % std::size(kUtf8Words)]
                                       : kCp1252Words[rng() % std::size(kCp1252Words)];
    if (text.size() - line + word.size() > 78) {
      text += "\r\n";
      line = text.size();
    } else if (!text.empty()) {
      text += ' ';
    }
    text += word;
  }
  // Cut at a line break, so that no character is cut in two.
  text.resize(text.rfind("\r\n", size) + 2);
  return text;
}

void casefiles(const Args& a) {
  QTemporaryDir tmp(a.dir.isEmpty() ? QDir::tempPath() + "/bigpanel-XXXXXX" : a.dir + "/bp-XXXXXX");
  const bool utf8 = a.encoding != QLatin1String("cp1252");
  QString path;
  double disk = 0;
  std::size_t size = 0;
  {
    const std::string text = makeencoded(a.gb * 1000 * 1000 * 1000, utf8);
    size = text.size();
    path = writefile(tmp.path(), "files.txt", text, false);
    disk = timems([&] { writefile(tmp.path(), "disk.txt", text, false); });
  }
  const double read = timems([&] {
    std::string bytes(size, '\0');
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    for (std::size_t at = 0; fd >= 0 && at < size;) {
      const ssize_t n = ::read(fd, bytes.data() + at, size - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    if (fd >= 0) ::close(fd);
  });
  bench::TBenchWindow bw;
  TmainF& w = bw.window();
  settings.typecount = false;
  const double open = openinwindow(w, path);
  const double save = timems([&] { w.save1Hitemclicked(nullptr, tmp.filePath("saved.txt")); });
  const char* name = utf8 ? "UTF-8" : "Windows-1252";
  std::printf("RESULT files open %s %.0f MB %.1f ms (disk read %.1f ms, x%.2f)\n", name,
              double(size) / 1e6, open, read, open / read);
  std::printf("RESULT files save %s %.0f MB %.1f ms (disk write %.1f ms, x%.2f)\n", name,
              double(size) / 1e6, save, disk, save / disk);
}

int runchild(const Args& a) {
  if (a.kase == QLatin1String("open"))
    caseopen(a);
  else if (a.kase == QLatin1String("openqt"))
    caseopenqt(a);
  else if (a.kase == QLatin1String("fresh"))
    casefresh(a);
  else if (a.kase == QLatin1String("keys"))
    casekeys(a);
  else if (a.kase == QLatin1String("commands"))
    casecommands(a);
  else if (a.kase == QLatin1String("files"))
    casefiles(a);
  else
    return 2;
  return 0;
}

// Runs one case in a new process and passes its output on.
void child(const QStringList& base, const QString& kase, const QString& shape = {}) {
  std::fflush(stdout);
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  QStringList args = base;
  args << QStringLiteral("--case") << kase;
  if (!shape.isEmpty()) args << QStringLiteral("--shape") << shape;
  p.start(QCoreApplication::applicationFilePath(), args);
  p.waitForFinished(-1);
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Args a;
  QStringList base;
  const QStringList args = QCoreApplication::arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    const QString& k = args[i];
    const QString& v = args[i + 1];
    if (k == QLatin1String("--case"))
      a.kase = v;
    else if (k == QLatin1String("--shape"))
      a.shape = v;
    else {
      base << k << v;
      if (k == QLatin1String("--mb"))
        a.mb = v.toULongLong();
      else if (k == QLatin1String("--keymb"))
        a.keymb = v.toULongLong();
      else if (k == QLatin1String("--gb"))
        a.gb = v.toULongLong();
      else if (k == QLatin1String("--keys"))
        a.keys = v.toInt();
      else if (k == QLatin1String("--qtline-mb"))
        a.qtlinemb = v.toULongLong();
      else if (k == QLatin1String("--only"))
        a.only = v;
      else if (k == QLatin1String("--dir"))
        a.dir = v;
      else if (k == QLatin1String("--encoding"))
        a.encoding = v;
      else if (k == QLatin1String("--text"))
        a.text = v;
    }
  }
  if (!a.kase.isEmpty()) return runchild(a);

  const QStringList only = a.only.split(',');
  if (only.contains(QLatin1String("open"))) {
    std::printf("== open to the first paint, warm (Qt's editor: single line at %zu MB)\n",
                a.qtlinemb);
    for (const char* shape : {"lines", "line"}) {
      child(base, QStringLiteral("open"), QLatin1String(shape));
      child(base, QStringLiteral("openqt"), QLatin1String(shape));
    }
  }
  if (only.contains(QLatin1String("fresh"))) {
    std::printf("== open %zu GB fresh from the disk, memory\n", a.gb);
    child(base, QStringLiteral("fresh"));
  }
  if (only.contains(QLatin1String("keys"))) {
    std::printf("== keys with counting while typing on\n");
    for (const char* shape : {"lines", "gb", "line"})
      child(base, QStringLiteral("keys"), QLatin1String(shape));
  }
  if (only.contains(QLatin1String("commands"))) {
    std::printf("== whole-text commands on %zu GB\n", a.gb);
    child(base, QStringLiteral("commands"));
  }
  if (only.contains(QLatin1String("files"))) {
    std::printf("== open and save a %zu GB file in %s, warm\n", a.gb,
                a.encoding.toLatin1().constData());
    child(base, QStringLiteral("files"));
  }
  return 0;
}
