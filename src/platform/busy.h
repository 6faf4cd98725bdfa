#pragma once
// A long piece of work done on the window's own thread, the way a person expects it: quiet for
// the first half second, then the busy cursor and the progress in the status line, and the
// window still painting (user input waits until the work is over, so nothing changes under
// it).
#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>

namespace platform {

class BusyWork {
public:
  // show gets the progress text to put in the status line ("Opening file: 45%").
  BusyWork(QString what, std::function<void(const QString&)> show);
  ~BusyWork();
  BusyWork(const BusyWork&) = delete;
  BusyWork& operator=(const BusyWork&) = delete;

  // Done so far, of total (0 when not known). Cheap: it looks at the clock and returns at
  // once except a few times a second.
  void progress(std::uint64_t done, std::uint64_t total);
  // Whether the progress was shown: the status line then holds it until the caller puts its
  // own text back.
  bool shown() const { return shownat_ >= 0; }

private:
  QString what_;
  std::function<void(const QString&)> show_;
  QElapsedTimer clock_;
  qint64 shownat_ = -1;
  bool busy_ = false;
};

} // namespace platform
