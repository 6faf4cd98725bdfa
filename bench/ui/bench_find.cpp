// Find and replace benchmark, on a panel holding a large text, in one run:
//
// - Replace All through the Replace dialog's button, against what Qt itself needs to replace
//   a document's whole text as one undoable edit (a cursor selecting everything and inserting
//   the new text in one edit block, into a bare editor holding the same text). The two sides
//   alternate; medians are compared.
// - Find Next through the Find dialog's button, stepping through occurrences a few KB apart,
//   from the start, the middle and the end of the panel, and on a small panel for comparison:
//   the cost per step must follow the distance to the next occurrence, not the panel's size.
//
//   bench_find [--mb 50] [--rounds 7] [--steps 300]
//
// Each side is timed with the repaint that follows it, since Qt's editor leaves part of its
// work to the next paint.
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Exit code 1 when a result was wrong.
#include "app/lexitallyU.h"
#include "engine/replace.h"
#include "platform/application.h"
#include "platform/cp1252.h"
#include "platform/finddialogs.h"
#include "platform/memo.h"
#include "platform/memoprobe.h"
#include "settings/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

template <class F> double timems(F&& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stats {
  double median = 0, p90 = 0, max = 0;
};

Stats statsof(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 9 / 10)], v.back()};
}

constexpr std::string_view kNeedle = "needle";

// Lines of lower-case words of 60 to 70 characters with CR LF, and the word "needle" about
// every `gap` characters, never across a line break.
std::string makepanel(std::size_t size, std::size_t gap) {
  static constexpr std::array<std::string_view, 16> kWords = {
      "alpha", "bravo", "charlie", "delta", "echo",   "foxtrot", "golf",    "hotel",
      "india", "julia", "kilo",    "lima",  "mother", "nettle",  "needles", "oscar"};
  std::mt19937 rng(4711);
  std::uniform_int_distribution<std::size_t> pick(0, kWords.size() - 1);
  std::string text;
  text.reserve(size + 128);
  std::size_t line = 0, next = gap;
  while (text.size() < size) {
    std::string_view word = kWords[pick(rng)];
    if (text.size() >= next) {
      word = kNeedle;
      next = text.size() + gap;
    }
    if (line > 0 && line + word.size() >= 66) {
      text += "\r\n";
      line = 0;
    } else if (line > 0) {
      text += ' ';
      ++line;
    }
    text += word;
    line += word.size();
  }
  text.resize(size);
  if (text.back() == '\r') text.back() = '.';
  return text;
}

int wrong = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    ++wrong;
    std::printf("!!! WRONG: %s\n", what);
  }
}

void waitactive(QWidget* window) {
  window->activateWindow();
  if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }))
    std::printf("(window not active)\n");
}

// Replace All: the Replace dialog's button on the panel against a bare editor given the same
// new text by one undoable edit. Both alternate between two texts so that every round changes
// the text; the undo stacks are emptied between rounds (untimed) so memory does not pile up.
void benchreplaceall(TmainF& w, const std::string& text, int rounds) {
  std::printf("\n--- Replace All on a %.0f MB panel, %d rounds, the two sides alternating ---\n",
              text.size() / 1e6, rounds);
  const std::string upper = engine::replaceseq(text, kNeedle, "NEEDLE", true);
  const QString editortexts[2] = {platform::editortext(upper), platform::editortext(text)};

  QPlainTextEdit bare;
  bare.resize(w.Memo2->size());
  bare.setPlainText(editortexts[1]);
  bare.show();
  QApplication::processEvents();

  settings.typecount = false;
  w.Memo2->setText(text);
  waitactive(&w);
  w.Memo2->setFocus(); // panel 2 becomes the current panel
  check(w.actmemo == w.Memo2, "panel 2 current");
  w.ReplaceMI->trigger();
  platform::TReplaceDialog* rd = w.RD1;
  waitactive(rd);
  rd->mcCB->setChecked(true);

  std::vector<double> ours, qt, engineonly;
  for (int r = 0; r < rounds; ++r) {
    const bool toupper = r % 2 == 0;
    // Qt's own replacement of the whole text as one undoable edit.
    qt.push_back(timems([&] {
      QTextCursor cursor(bare.document());
      cursor.beginEditBlock();
      cursor.select(QTextCursor::Document);
      cursor.insertText(editortexts[toupper ? 0 : 1]);
      cursor.endEditBlock();
      QApplication::processEvents();
    }));
    bare.document()->clearUndoRedoStacks();

    rd->setFindText(toupper ? "needle" : "NEEDLE");
    rd->setReplaceText(toupper ? "NEEDLE" : "needle");
    // The engine's share: the replacement over the panel's two pieces into fresh memory.
    engineonly.push_back(timems([&] {
      const engine::SplitText pieces = w.Memo2->pieces();
      engine::SequenceReplacer replacer(toupper ? "needle" : "NEEDLE",
                                        toupper ? "NEEDLE" : "needle", true);
      std::string out;
      out.reserve(pieces.size());
      for (std::string_view piece : pieces.pieces())
        replacer.feed(piece, out);
      replacer.finish(out);
      check(out.size() == pieces.size(), "replacement size");
    }));
    ours.push_back(timems([&] {
      rd->replaceallB->click();
      QApplication::processEvents();
    }));
    check(w.Memo2->text() == (toupper ? upper : text), "Replace All result");
    if (r + 1 < rounds) platform::MemoProbe::clearundo(*w.Memo2);
  }
  // The last Replace All is taken back by Undo edit.
  const std::string before = rounds % 2 ? text : upper;
  w.Memo2->undoedit();
  check(w.Memo2->text() == before, "Undo edit after Replace All");

  const Stats o = statsof(ours), q = statsof(qt);
  std::printf("Qt, whole text as one undoable edit:  median %8.1f ms  (max %8.1f)\n", q.median,
              q.max);
  std::printf("Replace All (replaceseq + panel):     median %8.1f ms  (max %8.1f)\n", o.median,
              o.max);
  std::printf("Replace All on top of Qt's own work: %+.1f%% of it (goal <= 10%%)\n",
              100.0 * (o.median - q.median) / q.median);
  std::printf("of Replace All, the replacement itself (engine over the panel's pieces): median "
              "%.1f ms\n",
              statsof(engineonly).median);
  std::printf("every round, Qt / Replace All:");
  for (std::size_t i = 0; i < ours.size(); ++i)
    std::printf(" %.0f/%.0f", qt[i], ours[i]);
  std::printf(" ms\n");
  w.Memo2->setText("");
  platform::MemoProbe::clearundo(*w.Memo2);
}

// Find Next steps from a starting offset; the time of each press of the button.
std::vector<double> steps(TmainF& w, std::int64_t from, int count) {
  platform::TMemo* memo = w.Memo1;
  memo->setselstart(from);
  memo->setsellength(1); // the search starts behind this
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const std::int64_t before = memo->selstart() + memo->sellength();
    times.push_back(timems([&] { w.fd1->findnextB->click(); }));
    QApplication::processEvents();     // repaint, not timed
    if (memo->sellength() == 0) break; // the end of the text: the next press starts over
    check(memo->selstart() >= before, "Find Next moves forward");
    check(memo->seltext() == kNeedle, "Find Next selects the occurrence");
  }
  return times;
}

void benchfindnext(TmainF& w, const std::string& big, int count) {
  std::printf("\n--- Find Next, \"needle\" about every 4 KB, %d presses each ---\n", count);
  const std::string small = big.substr(0, 1000 * 1000);
  settings.typecount = false;
  waitactive(&w);
  w.Memo1->setFocus();
  w.SearchMI->trigger();
  waitactive(w.fd1);
  w.fd1->setFindText(QString::fromLatin1(kNeedle.data(), kNeedle.size()));
  w.fd1->mcCB->setChecked(false);

  struct Row {
    const char* name;
    const std::string* text;
    double at; // where the steps start, as a share of the text
  };
  const Row rows[] = {{"1 MB panel, from the start", &small, 0.0},
                      {"big panel, from the start", &big, 0.0},
                      {"big panel, from the middle", &big, 0.5},
                      {"big panel, near the end", &big, 0.98}};
  // The sizes alternate too: the small panel first, then the big one, twice.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Row& row : rows) {
      w.Memo1->setText(*row.text);
      QApplication::processEvents();
      const auto from = static_cast<std::int64_t>(row.at * static_cast<double>(row.text->size()));
      const Stats s = statsof(steps(w, from, count));
      std::printf("pass %d  %-30s  median %.3f  p90 %.3f  max %.3f ms per press\n", pass + 1,
                  row.name, s.median, s.p90, s.max);
    }
  }
  // For scale: what a press would cost if it copied the whole text first.
  std::vector<double> copies;
  w.Memo1->setText(big);
  for (int i = 0; i < 5; ++i) {
    copies.push_back(timems([&] {
      const engine::SplitText pieces = w.Memo1->pieces();
      std::string copy;
      pieces.copy(0, pieces.size(), copy);
      check(copy.size() == big.size(), "copy");
    }));
  }
  std::printf("for scale: one copy of the big panel's text costs %.1f ms (median of 5)\n",
              statsof(copies).median);

  // Behind the last occurrence there is nothing to find: the selection collapses to its start;
  // the next press starts over at the beginning.
  const auto last = static_cast<std::int64_t>(big.rfind(kNeedle));
  w.Memo1->setselstart(last);
  w.Memo1->setsellength(static_cast<std::int64_t>(kNeedle.size()));
  const double miss = timems([&] { w.fd1->findnextB->click(); });
  check(w.Memo1->sellength() == 0 && w.Memo1->selstart() == last, "nothing behind the last");
  const double first = timems([&] { w.fd1->findnextB->click(); });
  check(w.Memo1->selstart() == static_cast<std::int64_t>(big.find(kNeedle)), "starting over");
  std::printf("press with nothing left to find: %.3f ms; the press that starts over: %.3f ms\n",
              miss, first);
  w.Memo1->setText("");
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::TApplication app(argc, argv);

  std::size_t mb = 50;
  int rounds = 7, count = 300;
  const QStringList args = QCoreApplication::arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--mb") mb = args[i + 1].toULongLong();
    if (args[i] == "--rounds") rounds = args[i + 1].toInt();
    if (args[i] == "--steps") count = args[i + 1].toInt();
  }

  QTemporaryDir dir;
  platform::setprogramfile(dir.filePath("lexitally"));
  TmainF w;
  w.show();
  waitactive(&w);

  const std::string text = makepanel(mb * 1000 * 1000, 4000);
  benchfindnext(w, text, count);
  benchreplaceall(w, text, rounds);

  std::printf("\n%s\n", wrong == 0 ? "All results were right." : "!!! SOME RESULTS WERE WRONG !!!");
  return wrong == 0 ? 0 : 1;
}
