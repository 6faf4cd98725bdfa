#pragma once
// What the window benchmarks share: timing, medians, the list of sizes, and a main window
// whose program file lies in a temporary folder, so that nothing is written beside the
// benchmark program.
#include "app/lexitallyU.h"
#include "platform/application.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msbetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

template <class F> double timems(F&& f) {
  const auto start = Clock::now();
  f();
  return msbetween(start, Clock::now());
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// "10,50": sizes in MB.
inline std::vector<std::size_t> sizesfrom(const QString& list) {
  std::vector<std::size_t> sizes;
  for (const QString& s : list.split(','))
    sizes.push_back(s.toULongLong());
  return sizes;
}

// The main window, shown and active.
class TBenchWindow {
public:
  TBenchWindow() {
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w)) std::printf("(window not active)\n");
  }
  TmainF& window() { return w; }

private:
  QTemporaryDir dir_;
  bool programfile_ = (platform::setprogramfile(dir_.filePath("lexitally")), true);
  TmainF w;
};

} // namespace bench
