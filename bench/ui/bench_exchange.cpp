// Exchange benchmark: the panel button's exchange of two large panels (switchmemos) timed
// against what Qt itself needs to put two such texts into two plain editors: two
// QPlainTextEdit::setPlainText calls with the texts ready as QStrings. Both sides run in the
// same process, interleaved round by round (the order alternating), on editors of the same size
// and wrapping; the figures are medians. Not a test: it prints figures and checks that every
// exchange left each panel with the other's text.
//
//   bench_exchange [--size MB] [--rounds N]
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Exit code 1 when an exchange gave a
// wrong text.
#include "app/lexitallyU.h"
#include "benchutil.h"
#include "platform/application.h"
#include "platform/cp1252.h"
#include "platform/memo.h"
#include "platform/memoprobe.h"
#include "settings/settings.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using bench::median;
using bench::timems;

// Lines of 20 to 90 characters from a small alphabet with spaces, CR LF after each: a plain
// text of `size` bytes. The seed makes the two panels' texts differ from the first line on.
std::string plaintext(std::size_t size, std::uint32_t seed) {
  static constexpr char kLetters[] = "etaoinshrdlucmfwypvbgkjqxz ETAOIN,.";
  std::string text;
  text.reserve(size + 128);
  std::uint32_t state = seed;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  while (text.size() < size) {
    const std::size_t length = 20 + next() % 71;
    for (std::size_t i = 0; i < length; ++i)
      text += kLetters[next() % (sizeof kLetters - 1)];
    text += "\r\n";
  }
  text.resize(size - 2);
  text += "\r\n";
  return text;
}

// Drops the undo steps the last round left, outside the timed part, so that memory does not
// grow with the rounds. Qt's setPlainText drops them itself.
void dropundo(platform::TMemo* memo) {
  platform::MemoProbe::clearundo(*memo);
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::TApplication app(argc, argv);

  std::size_t mb = 50;
  int rounds = 7;
  const QStringList args = QCoreApplication::arguments();
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == "--size")
      mb = args[++i].toULongLong();
    else if (args[i] == "--rounds")
      rounds = args[++i].toInt();
  }

  bench::TBenchWindow window;
  TmainF& w = window.window();
  settings.typecount = false; // the exchange alone, not the count of the new panel 1

  const std::size_t size = mb * 1000 * 1000;
  std::printf("exchanging panels 1 and 2, each %zu MB (%zu lines of plain text, CR LF), "
              "%d rounds\n",
              mb, size / 57, rounds);
  std::fflush(stdout);
  const std::string a = plaintext(size, 1);
  const std::string b = plaintext(size, 2);

  // Qt's side: two plain editors as large as the two panels, wrapping the same way.
  QWidget holder;
  auto* layout = new QVBoxLayout(&holder);
  auto* ea = new QPlainTextEdit;
  auto* eb = new QPlainTextEdit;
  layout->addWidget(ea);
  layout->addWidget(eb);
  holder.resize(w.Memo1->width(), w.Memo1->height() + w.Memo2->height());
  ea->setFixedHeight(w.Memo1->height());
  eb->setFixedHeight(w.Memo2->height());
  holder.show();
  const QString qa = platform::editortext(a);
  const QString qb = platform::editortext(b);
  ea->setPlainText(qa);
  eb->setPlainText(qb);

  w.Memo1->setText(a);
  w.Memo2->setText(b);
  dropundo(w.Memo1);
  dropundo(w.Memo2);
  QApplication::processEvents();

  std::vector<double> ours, theirs;
  int wrong = 0;
  for (int r = 0; r < rounds; ++r) {
    const bool swapped = r % 2 == 1; // panel 1 holds b after an odd number of exchanges
    auto qt = [&] {
      theirs.push_back(timems([&] {
        ea->setPlainText(swapped ? qa : qb);
        eb->setPlainText(swapped ? qb : qa);
        QApplication::processEvents();
      }));
    };
    auto exchange = [&] {
      ours.push_back(timems([&] {
        w.switchmemos(w.Memo1, w.Memo2);
        QApplication::processEvents();
      }));
      dropundo(w.Memo1);
      dropundo(w.Memo2);
    };
    if (r % 2 == 0) {
      qt();
      exchange();
    } else {
      exchange();
      qt();
    }
    if (w.Memo1->text() != (swapped ? a : b) || w.Memo2->text() != (swapped ? b : a)) ++wrong;
    std::printf("  round %d: exchange %.0f ms, two setPlainText %.0f ms\n", r + 1, ours.back(),
                theirs.back());
    std::fflush(stdout);
  }

  const double mine = median(ours), qt = median(theirs);
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ours.size(); ++i)
    ratios.push_back(ours[i] / theirs[i]);
  std::printf("\nmedian exchange %.0f ms, median two setPlainText %.0f ms: the exchange costs "
              "%+.1f%% on top (goal <= 10%%); median of the rounds' own ratios %+.1f%%\n",
              mine, qt, 100.0 * (mine - qt) / qt, 100.0 * (median(ratios) - 1));
  std::printf("every exchange left each panel with the other's text: %s\n",
              wrong == 0 ? "yes" : "NO !!!");
  return wrong == 0 ? 0 : 1;
}
