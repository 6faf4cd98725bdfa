// Memory benchmark: the peak memory of a program that puts a large text into a panel, against
// the same program with a bare QPlainTextEdit holding the same text, set with setPlainText.
// A third side sets up a bare editor as the panel does (its vertical scroll bar always on, the
// text in 32 KiB pieces in one edit block), which leaves the panel's own text as the only
// difference. Each side runs in a
// process of its own (this program started again with --side), the sides taking turns; the
// figures are the medians of the runs.
//
//   bench_memory [--mb 50] [--runs 3]
//
// A side starts its application, makes the text (8-bit, CR LF, English-like) and shows its
// editor; that is its starting point. It then sets the text, lets the editor lay it out,
// drops its own copy of the text and types a few keys in the middle: its peak (VmHWM) then is
// the figure compared. It then reads the text whole (the panel's text(), the editor's
// toPlainText()) and reports its peak and its memory (VmRSS) again.
#include "engine/textmodel.h"
#include "platform/application.h"
#include "platform/cp1252.h"
#include "platform/memo.h"
#include "platform/memoprobe.h"
#include "platform/panelview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A field of /proc/self/status in MB (the kernel gives kB).
double statusmb(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
      return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
  return -1;
}

// Starts the peak (VmHWM) afresh from the memory in use now.
void resetpeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

std::string makeprose(std::size_t size) {
  static constexpr std::array<std::string_view, 16> kWords = {
      "the", "of",   "and",     "to",   "panel", "counting", "window", "text",
      "a",   "word", "letters", "with", "large", "quickly",  "it's",   "well-known"};
  std::mt19937 rng(42);
  std::string text;
  text.reserve(size + 80);
  std::size_t line = 0;
  while (text.size() < size) {
    const std::string_view word = kWords[rng() % kWords.size()];
    if (text.size() - line + word.size() > 70) {
      text += "\r\n";
      line = text.size();
    } else if (text.size() > line) {
      text += ' ';
    }
    text += word;
  }
  text.resize(size);
  if (text.back() == '\r') text.back() = '.';
  return text;
}

struct Figures {
  double base = 0;     // MB in use at the starting point
  double peak = 0;     // VmHWM after setting the text and typing
  double readpeak = 0; // VmHWM after reading the text whole as well
  double end = 0;      // VmRSS at the end
  double model = 0;    // the panel's own bytes per byte of text: its buffers' capacity
  double resident = 0; // the same, counting only the pages of its text buffer in memory
  double setms = 0;    // setting the text, layout included
};

// How many bytes of [data, data + size) lie in memory.
double residentbytes(const char* data, std::size_t size) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(data) + size;
  std::vector<unsigned char> pages((end - start + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(start), end - start, pages.data()) != 0) return -1;
  return static_cast<double>(
             std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; })) *
         static_cast<double>(page);
}

int runside(const std::string& side, std::size_t mb) {
  std::string text = makeprose(mb * 1000 * 1000);
  const std::size_t size = text.size();
  std::unique_ptr<QWidget> shown;   // the panel, or the bare editor
  QPlainTextEdit* editor = nullptr; // the bare editor, the yardstick
  platform::TMemo* memo = nullptr;
  if (side == "panel") {
    auto owned = std::make_unique<platform::TMemo>();
    memo = owned.get();
    shown = std::move(owned);
  } else {
    auto bare = std::make_unique<QPlainTextEdit>();
    editor = bare.get();
    shown = std::move(bare);
  }
  shown->resize(700, 400);
  // A vertical bar that comes and goes changes the text's width, and Qt then lays the whole
  // text out again, which costs memory of its own; the panel's bar is always on.
  if (side == "pieces") editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  shown->show();
  shown->activateWindow();
  if (!QTest::qWaitForWindowExposed(shown.get())) std::fprintf(stderr, "(not exposed)\n");
  QApplication::processEvents();

  Figures f;
  f.base = statusmb("VmRSS");
  resetpeak();
  QElapsedTimer timer;
  timer.start();
  if (memo) {
    memo->setText(text);
  } else if (side == "pieces") {
    // Straight from the text (its breaks are CR LF already): no copy of it is made.
    QString piece;
    QTextCursor cursor(editor->document());
    cursor.beginEditBlock();
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = engine::pieceend(text, at);
      platform::editortext(std::string_view(text).substr(at, end - at), piece);
      cursor.insertText(piece);
      at = end;
    }
    cursor.endEditBlock();
  } else {
    editor->setPlainText(platform::editortext(text));
  }
  QApplication::processEvents();
  f.setms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  std::string().swap(text);

  if (memo) {
    memo->setFocus();
    memo->setselstart(memo->length() / 2);
    QTest::keyClicks(&platform::MemoProbe::view(*memo), QStringLiteral("typed in the middle"));
  } else {
    editor->setFocus();
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(cursor);
    QTest::keyClicks(editor, QStringLiteral("typed in the middle"));
  }
  QApplication::processEvents();
  f.peak = statusmb("VmHWM");

  if (memo) {
    const std::string& whole = memo->text();
    if (whole.size() < size) std::fprintf(stderr, "(the panel's text is short)\n");
    const double length = static_cast<double>(whole.size());
    f.model = static_cast<double>(platform::MemoProbe::modelbytes(*memo)) / length;
    f.resident = residentbytes(whole.data(), whole.capacity()) / length;
  } else {
    const QString whole = editor->toPlainText();
    if (whole.isEmpty()) std::fprintf(stderr, "(the editor's text is empty)\n");
  }
  f.readpeak = statusmb("VmHWM");
  f.end = statusmb("VmRSS");
  std::printf("%.1f %.1f %.1f %.1f %.4f %.4f %.1f\n", f.base, f.peak, f.readpeak, f.end, f.model,
              f.resident, f.setms);
  return 0;
}

Figures runchild(const char* self, const char* side, std::size_t mb) {
  const std::string command =
      std::string("'") + self + "' --side " + side + " --mb " + std::to_string(mb);
  Figures f;
  if (FILE* out = popen(command.c_str(), "r")) {
    if (std::fscanf(out, "%lf %lf %lf %lf %lf %lf %lf", &f.base, &f.peak, &f.readpeak, &f.end,
                    &f.model, &f.resident, &f.setms) != 7)
      std::fprintf(stderr, "(no figures from the %s side)\n", side);
    pclose(out);
  }
  return f;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  std::size_t mb = 50;
  int runs = 3;
  std::string side;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    if (arg == "--mb") mb = std::strtoul(argv[i + 1], nullptr, 10);
    if (arg == "--runs") runs = std::atoi(argv[i + 1]);
    if (arg == "--side") side = argv[i + 1];
  }
  if (!side.empty()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::TApplication app(argc, argv);
    return runside(side, mb);
  }

  std::printf("%zu MB of English-like CR LF text, %d runs per side, sides taking turns\n", mb,
              runs);
  std::vector<Figures> panel, bare, pieces;
  for (int r = 0; r < runs; ++r) {
    panel.push_back(runchild(argv[0], "panel", mb));
    bare.push_back(runchild(argv[0], "bare", mb));
    pieces.push_back(runchild(argv[0], "pieces", mb));
  }
  auto med = [](const std::vector<Figures>& v, double Figures::*field) {
    std::vector<double> values;
    for (const Figures& f : v)
      values.push_back(f.*field);
    return median(values);
  };
  auto row = [&](const char* name, const std::vector<Figures>& v) {
    const double base = med(v, &Figures::base);
    auto mbs = [&](double Figures::*field) {
      const double at = med(v, field);
      return std::to_string(static_cast<int>(at + 0.5)) + " MB (+" +
             std::to_string(static_cast<int>(at - base + 0.5)) + ")";
    };
    std::printf("  %-24s start %4.0f MB  peak %-16s  after a whole read: peak %-16s  "
                "end %-16s  set %6.0f ms\n",
                name, base, mbs(&Figures::peak).c_str(), mbs(&Figures::readpeak).c_str(),
                mbs(&Figures::end).c_str(), med(v, &Figures::setms));
  };
  row("TMemo (panel)", panel);
  row("bare QPlainTextEdit", bare);
  row("bare, set as the panel", pieces);
  auto ratio = [&](const std::vector<Figures>& other, double Figures::*field, bool whole) {
    const double p = med(panel, field), b = med(other, field);
    return whole ? p / b : (p - med(panel, &Figures::base)) / (b - med(other, &Figures::base));
  };
  for (const auto& [name, other] :
       {std::pair{"bare", &bare}, std::pair{"bare set as the panel", &pieces}}) {
    std::printf("peak panel / %s (set and type): %.3f of the process (goal <= 1.2), %.3f above "
                "the start\n",
                name, ratio(*other, &Figures::peak, true), ratio(*other, &Figures::peak, false));
    std::printf("peak panel / %s (and a whole read): %.3f of the process, %.3f above the start\n",
                name, ratio(*other, &Figures::readpeak, true),
                ratio(*other, &Figures::readpeak, false));
  }
  std::printf("the panel's own text, bytes per byte of text: %.3f reserved, %.3f in memory\n",
              med(panel, &Figures::model), med(panel, &Figures::resident));
  return 0;
}
