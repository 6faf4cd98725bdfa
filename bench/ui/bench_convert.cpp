// Convert benchmark: the Convert command with panel 1 holding a large text, against Qt's own
// setPlainText of the same two results, in one run. Not a test: it prints figures, and checks
// that panels 2 and 3 hold what replaceseq gives.
//
//   bench_convert [--sizes 10,50] [--rounds 5]
//
// Three things are timed, interleaved round by round (the order rotates) and reported as
// medians:
//   command   the whole Convert command (convertallBClick), panels 2 and 3 emptied before;
//   qt        two setPlainText calls of the two results on two plain editors of the panels'
//             size, emptied before: Qt's own cost of showing the two texts;
//   own       the program's own work, done as the command and the panels do it, without
//             Qt's document: reading panel 1, decoding the pairs, two replaceseq into one
//             reused buffer, and for each result the panel's CR LF model and the editor text
//             in the pieces the panel hands to Qt.
// The goal: own <= 10% of qt.
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Exit code 1 when a panel was wrong.
#include "app/lexitallyU.h"
#include "benchutil.h"
#include "engine/pairs.h"
#include "engine/replace.h"
#include "platform/application.h"
#include "platform/cp1252.h"
#include "platform/memo.h"
#include "platform/memoprobe.h"
#include "settings/settings.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using bench::median;

double fastest(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// A list-like text for the default pairs: lines of about 70 characters, items separated by a
// comma and a space or by a space, CR LF line ends.
std::string listtext(std::size_t size) {
  static constexpr std::string_view kItems[] = {"apples", "pears", "12.50",   "Paris",
                                                "Lisbon", "red",   "yellow",  "one",
                                                "twenty", "x",     "counted", "well-known"};
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> item(0, std::size(kItems) - 1);
  std::uniform_int_distribution<int> sep(0, 3);
  std::string text;
  text.reserve(size + 80);
  std::size_t line = 0;
  while (text.size() < size) {
    text += kItems[item(rng)];
    if (text.size() - line > 70) {
      text += "\r\n";
      line = text.size();
    } else {
      text += sep(rng) == 0 ? " " : ", ";
    }
  }
  text.resize(size);
  if (text.back() == '\r') text.back() = '.';
  return text;
}

struct NoErrors final : engine::PairErrorSink {
  void report(std::string_view) override {}
  void requesttermination() override {}
};

// What the program does besides Qt's document, as the command and TMemo::setText do it.
struct OwnWork {
  std::string result;          // the command's reused output buffer
  std::string model[2];        // each panel's CR LF model, reused as the panel does
  QString piece;               // the panel's small editor-text buffer
  std::size_t editorchars = 0; // keeps the conversion from being optimised away

  void run(const platform::TMemo& memo1) {
    NoErrors none;
    const std::string& text = memo1.text();
    const std::string* pairs[2][2] = {{&settings.f12, &settings.t12},
                                      {&settings.f13, &settings.t13}};
    for (int panel = 0; panel < 2; ++panel) {
      std::string from, to;
      engine::decodepair(*pairs[panel][1], to, none);
      engine::decodepair(*pairs[panel][0], from, none);
      engine::replaceseq(text, from, to, true, result);
      std::string& m = model[panel];
      m.clear();
      const std::size_t n = platform::appendcrlf(result, m);
      constexpr std::size_t kPiece = 32 * 1024;
      for (std::size_t at = 0; at < n;) {
        std::size_t take = std::min(kPiece, n - at);
        if (at + take < n && m[at + take - 1] == '\r') ++take;
        platform::editortext(std::string_view(m).substr(at, take), piece);
        editorchars += static_cast<std::size_t>(piece.size());
        at += take;
      }
    }
  }
};

int failures = 0;

void benchsize(TmainF& w, std::size_t mb, int rounds) {
  std::printf("\n=== panel 1 with %zu MB of list text, CR LF, default pairs ===\n", mb);
  std::fflush(stdout);
  const std::string text = listtext(mb * 1000 * 1000);
  w.Memo1->setText(text);
  const std::string want2 = engine::replaceseq(text, ", ", ",", true);
  const std::string want3 = engine::replaceseq(text, ", ", " ", true);
  const QString qt2 = platform::editortext(want2), qt3 = platform::editortext(want3);

  QPlainTextEdit plain2, plain3;
  for (QPlainTextEdit* p : {&plain2, &plain3}) {
    p->resize(w.Memo2->size());
    p->show();
  }
  w.activateWindow();
  QApplication::processEvents();

  OwnWork own;
  std::vector<double> command, qt, ownwork;
  double firstcommand = 0, firstown = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::function<void()> steps[3] = {
        [&] {
          w.Memo2->setText("");
          w.Memo3->setText("");
          // Each setText keeps the text it replaced for undo; the rounds would pile them up.
          for (platform::TMemo* m : {w.Memo2, w.Memo3})
            platform::MemoProbe::clearundo(*m);
          QApplication::processEvents();
          const double ms = bench::timems([&] { w.convertallBClick(); });
          if (round == 0)
            firstcommand = ms;
          else
            command.push_back(ms);
          if (w.Memo2->text() != want2 || w.Memo3->text() != want3) {
            std::printf("!!! panels 2 and 3 differ from replaceseq of panel 1\n");
            ++failures;
          }
        },
        [&] {
          plain2.setPlainText(QString());
          plain3.setPlainText(QString());
          QApplication::processEvents();
          qt.push_back(bench::timems([&] {
            plain2.setPlainText(qt2);
            plain3.setPlainText(qt3);
          }));
        },
        [&] {
          const double ms = bench::timems([&] { own.run(*w.Memo1); });
          if (round == 0)
            firstown = ms;
          else
            ownwork.push_back(ms);
        },
    };
    for (int k = 0; k < 3; ++k)
      steps[(round + k) % 3]();
    std::printf("  round %d done\n", round + 1);
    std::fflush(stdout);
  }
  const double q = median(qt), c = median(command), o = median(ownwork);
  std::printf("[%zu MB] two setPlainText (Qt alone):         median %8.1f ms  (%zu runs)\n", mb, q,
              qt.size());
  std::printf("[%zu MB] the program's own work:              median %8.1f ms = %5.1f%% of "
              "Qt's (goal <= 10%%); first run (fresh buffers) %.1f ms = %.1f%%\n",
              mb, o, 100.0 * o / q, firstown, 100.0 * firstown / q);
  std::printf("[%zu MB] the whole Convert command:           median %8.1f ms = %5.1f%% of "
              "Qt's; first run %.1f ms\n",
              mb, c, 100.0 * c / q, firstcommand);
  std::printf("[%zu MB] fastest runs: Qt %.1f ms, own work %.1f ms = %.1f%%, command %.1f ms\n", mb,
              fastest(qt), fastest(ownwork), 100.0 * fastest(ownwork) / fastest(qt),
              fastest(command));
  std::printf("  (editor characters produced: %zu)\n", own.editorchars);
  std::fflush(stdout);
  w.Memo1->setText("");
  w.Memo2->setText("");
  w.Memo3->setText("");
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::TApplication app(argc, argv);

  std::vector<std::size_t> sizes = {10, 50};
  int rounds = 5;
  const QStringList args = QCoreApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--rounds" && i + 1 < args.size()) {
      rounds = std::max(2, args[++i].toInt());
    } else if (args[i] == "--sizes" && i + 1 < args.size()) {
      sizes = bench::sizesfrom(args[++i]);
    }
  }

  // No settings file in the temporary program folder: the default pairs.
  bench::TBenchWindow window;
  for (std::size_t mb : sizes)
    benchsize(window.window(), mb, rounds);

  std::printf("\n%s\n", failures == 0 ? "Panels 2 and 3 were right every time."
                                      : "!!! PANELS 2 AND 3 WERE WRONG !!!");
  return failures == 0 ? 0 : 1;
}
