// Typing benchmark: keystrokes in panel 1 holding a large text, with counting while typing on,
// timed against a full read-and-recount of the same panel in the same run. Not a test: it
// prints figures and checks, after every keystroke, that the counters show what a full count
// of the panel gives.
//
//   bench_typing [--sizes 10,50] [--keys 200] [--slow]
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Exit code 1 when a counter ever
// disagreed with the full count.
#include "benchutil.h"
#include "engine/counting.h"
#include "engine/textmodel.h"
#include "lexitallyU.h"
#include "platform/application.h"
#include "platform/cp1252.h"
#include "platform/memo.h"
#include "settings/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using bench::Clock;
using bench::msbetween;
using bench::timems;

struct Stats {
  double median = 0;
  double p90 = 0;
  double max = 0;
};

Stats statsof(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 9 / 10)], v.back()};
}

// English-like text: sentences of common words (with "the" as often as in English, words
// that merely contain it, apostrophes and hyphens), lines of about 70 characters ending in
// CR LF, a blank line between paragraphs.
std::string englishtext(std::size_t size) {
  static constexpr std::array<std::string_view, 48> kWords = {
      "the",    "the",   "the",        "of",       "and",    "to",       "a",       "in",
      "is",     "that",  "it",         "was",      "for",    "on",       "are",     "with",
      "as",     "they",  "be",         "at",       "one",    "have",     "this",    "from",
      "there",  "theme", "other",      "then",     "them",   "weather",  "breathe", "those",
      "don't",  "it's",  "well-known", "counting", "window", "panel",    "word",    "text",
      "letter", "small", "large",      "quickly",  "under",  "although", "Paris",   "5,000"};
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, kWords.size() - 1);
  std::uniform_int_distribution<int> len(6, 18);
  std::uniform_int_distribution<int> roll(0, 99);
  std::string text;
  text.reserve(size + 128);
  std::size_t linestart = 0;
  while (text.size() < size) {
    const int words = len(rng);
    for (int i = 0; i < words; ++i) {
      std::string word(kWords[pick(rng)]);
      if (i == 0 && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
      if (text.size() - linestart + word.size() > 70) {
        text += "\r\n";
        linestart = text.size();
      } else if (text.size() > linestart) {
        text += ' ';
      }
      text += word;
      if (i + 1 < words && roll(rng) < 8) text += ',';
    }
    text += roll(rng) < 85 ? "." : (roll(rng) < 50 ? "?" : "!");
    if (roll(rng) < 12) {
      text += "\r\n\r\n";
      linestart = text.size();
    }
  }
  text.resize(size);
  // Do not end between CR and LF: the panel would take the lone CR as a line break.
  if (!text.empty() && text.back() == '\r') text.back() = '.';
  return text;
}

// What the user types: words with spaces, the counted word among them, now and then a
// mistake taken back with Backspace.
std::vector<int> keystrokes(int count) {
  static constexpr std::string_view kPhrase = "the cat sat there then the theme of the day ";
  std::vector<int> keys;
  std::size_t i = 0;
  while (static_cast<int>(keys.size()) < count) {
    if (keys.size() % 9 == 8) {
      keys.push_back('x');
      keys.push_back(Qt::Key_Backspace);
      continue;
    }
    keys.push_back(kPhrase[i++ % kPhrase.size()]);
  }
  keys.resize(static_cast<std::size_t>(count));
  return keys;
}

struct Mode {
  const char* name;
  bool typecount;
  bool specific;
  bool wholewords;
};

// The first mode types with counting while typing off: what Qt's editor and the panel cost
// without any counting, the floor under the other figures.
constexpr std::array<Mode, 4> kModes = {{
    {"counting while typing off (Qt and the panel alone)", false, false, false},
    {"chars+words", true, false, false},
    {"word 'the', whole words", true, true, true},
    {"word 'the', substrings", true, true, false},
}};

constexpr std::string_view kWord = "the";

// The full read-and-recount the counters are checked against: the document's raw text,
// converted to the panel's 8-bit CR LF text, counted whole.
struct FullCount {
  std::uint64_t chars = 0, words = 0, occurrences = 0;
};

FullCount fullcount(const platform::TMemo& memo, const Mode& mode) {
  const std::string text = platform::paneltext(memo.document()->toRawText());
  FullCount out;
  if (mode.specific) {
    out.occurrences = engine::countword(text, kWord, false, mode.wholewords);
  } else {
    out.chars = engine::countchars(text);
    out.words = engine::countwords(text);
  }
  return out;
}

bool countersmatch(const TmainF& w, const Mode& mode, const FullCount& full) {
  if (mode.specific) return w.sw1L->text() == QString::number(full.occurrences);
  return w.chars1L->text() == QString::number(full.chars) &&
         w.words1L->text() == QString::number(full.words);
}

// Marks the steps of one keystroke:
//   pressed   the key press reaches the panel;
//   modelled  the document reports its change, after the panel's own handler has brought its
//             8-bit text up to date (that handler was connected first);
//   counting  the panel's change event reaches the window, and
//   counted   the window's change handler Memo1Change has finished (status line, count,
//             counters). The window's connection is moved between two probes for this.
// Qt lays the changed line out between "modelled" and "counting"; that is the editor's own
// work and counted only in the whole keyClick.
class Probe : public QObject {
public:
  explicit Probe(TmainF& w) : memo_(w.Memo1) {
    memo_->installEventFilter(this);
    QObject::connect(memo_->document(), &QTextDocument::contentsChange, this,
                     [this](int, int, int) {
                       if (!modelled_) modelled_ = Clock::now();
                     });
    QObject::connect(memo_, &platform::TMemo::changed, this, [this] { counting_ = Clock::now(); });
    if (QObject::disconnect(memo_, &platform::TMemo::changed, &w, &TmainF::Memo1Change))
      QObject::connect(memo_, &platform::TMemo::changed, &w, &TmainF::Memo1Change);
    else
      std::printf("!!! Memo1Change was not connected as expected; its own time is not isolated\n");
    QObject::connect(memo_, &platform::TMemo::changed, this, [this] { counted_ = Clock::now(); });
  }
  void reset() {
    pressed_.reset();
    modelled_.reset();
    counting_.reset();
    counted_.reset();
  }
  bool complete() const { return pressed_ && modelled_ && counting_ && counted_; }
  // Qt's insertion into the document and the panel's update of its 8-bit text.
  double model() const { return msbetween(*pressed_, *modelled_); }
  // The window's change handler.
  double handler() const { return msbetween(*counting_, *counted_); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == memo_ && event->type() == QEvent::KeyPress && !pressed_) pressed_ = Clock::now();
    return false;
  }

private:
  platform::TMemo* memo_;
  std::optional<Clock::time_point> pressed_, modelled_, counting_, counted_;
};

void setmode(TmainF& w, const Mode& mode) {
  settings.typecount = mode.typecount;
  settings.specificwords = mode.specific;
  w.updateviewkind();
  w.tocountE->setText(QString::fromLatin1(kWord.data(), static_cast<int>(kWord.size())));
  w.mcCB->setChecked(false);
  w.wwCB->setChecked(mode.wholewords);
  w.tocountEExit(); // the word box's recount, as when the focus leaves it
  // One change event's worth of counting, so the counters hold the counts of the text as it
  // is and the first key is handled like every other.
  w.Memo1Change();
}

int mismatches = 0;
bool listslow = false; // --slow: list the keys that took long

void benchsize(TmainF& w, std::size_t mb, int keycount) {
  const std::size_t size = mb * 1000 * 1000;
  std::printf("\n=== panel 1 with %zu MB of English-like text, CR LF ===\n", mb);
  std::fflush(stdout);
  const std::string text = englishtext(size);

  // Setting a panel: the conversion against Qt's own setPlainText of the same text. The
  // conversion runs three times: the first pays for fresh memory, the others reuse it.
  {
    std::vector<double> tocrlf, tounicode;
    QString editor;
    for (int i = 0; i < 3; ++i) {
      std::string crlf;
      tocrlf.push_back(timems([&] { crlf = platform::crlftext(text); }));
      editor = QString();
      tounicode.push_back(timems([&] { editor = platform::editortext(crlf); }));
    }
    double plain = 0;
    {
      QPlainTextEdit bare;
      bare.resize(w.Memo1->size());
      bare.show();
      plain = timems([&] { bare.setPlainText(editor); });
    }
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w)) std::printf("(window not active again)\n");
    // setText's own cost, without the window's count of the new text.
    settings.typecount = false;
    const double settext = timems([&] { w.Memo1->setText(text); });
    // The conversion as the panel does it: CR LF into a new buffer that the model then takes
    // as it is, then the editor's text in 32 KiB pieces through one small reused QString.
    double piecewise = 0;
    {
      QString piece;
      for (int i = 0; i < 2; ++i) {
        piecewise = timems([&] {
          std::string model;
          model.reserve(engine::TextModel::capacityfor(text.size() + text.size() / 8));
          platform::appendcrlf(text, model);
          const std::string_view all(model);
          for (std::size_t at = 0; at < all.size();) {
            const std::size_t end = engine::pieceend(all, at);
            platform::editortext(all.substr(at, end - at), piece);
            at = end;
          }
        });
      }
    }
    std::printf("setting the panel, conversion as the panel does it (new model buffer, "
                "editor text in 32 KiB pieces): %.1f ms = %.1f%% of setPlainText (goal <= 5%%)\n",
                piecewise, 100.0 * piecewise / plain);
    const double cold = tocrlf[0] + tounicode[0];
    const double warm = std::min(tocrlf[1] + tounicode[1], tocrlf[2] + tounicode[2]);
    std::printf("setting the panel: setPlainText %.1f ms; conversion (CR LF %.1f + to Unicode "
                "%.1f) %.1f ms cold = %.1f%% of setPlainText, %.1f ms warm = %.1f%% "
                "(goal <= 5%%); TMemo::setText whole %.1f ms\n",
                plain, tocrlf[0], tounicode[0], cold, 100.0 * cold / plain, warm,
                100.0 * warm / plain, settext);
  }

  const std::vector<int> keys = keystrokes(keycount);
  Probe probe(w);
  for (const Mode& mode : kModes) {
    // Every mode starts from the same text and layout: typing makes the edited line long,
    // and Qt's editor handles a long wrapped line more slowly than a short one.
    settings.typecount = false;
    w.Memo1->setText(text);
    setmode(w, mode);
    w.Memo1->setFocus();
    w.Memo1->setselstart(w.Memo1->length() / 2);
    QApplication::processEvents();
    if (QApplication::focusWidget() != w.Memo1) {
      std::printf("!!! panel 1 did not take the focus; skipping\n");
      ++mismatches;
      continue;
    }

    std::vector<double> reread;
    for (int i = 0; i < 5; ++i) {
      FullCount sink;
      reread.push_back(timems([&] { sink = fullcount(*w.Memo1, mode); }));
    }
    const Stats full = statsof(reread);

    std::vector<double> clicks, models, handlers, handling, paint;
    int incomplete = 0, wrong = 0;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const int key = keys[k];
      paint.push_back(timems([] { QApplication::processEvents(); }));
      QWidget* target = QApplication::focusWidget();
      probe.reset();
      const double click = timems([&] {
        if (key == Qt::Key_Backspace)
          QTest::keyClick(target, Qt::Key_Backspace);
        else
          QTest::keyClick(target, static_cast<char>(key));
      });
      clicks.push_back(click);
      if (probe.complete()) {
        models.push_back(probe.model());
        handlers.push_back(probe.handler());
        handling.push_back(probe.model() + probe.handler());
        if (listslow && (click > 1.0 || handling.back() > 0.5))
          std::printf("  slow key #%zu %s: keyClick %.2f ms, model %.3f ms, Memo1Change "
                      "%.3f ms\n",
                      k, key == Qt::Key_Backspace ? "Backspace" : std::string(1, char(key)).c_str(),
                      click, probe.model(), probe.handler());
      } else {
        ++incomplete;
      }
      // The full count runs in every mode, also where nothing is compared, so that each mode
      // types under the same memory traffic between keys.
      const FullCount now = fullcount(*w.Memo1, mode);
      if (mode.typecount && !countersmatch(w, mode, now)) {
        if (wrong++ < 5)
          std::printf("!!! MISMATCH after key #%zu: shown chars %s words %s word %s; full count "
                      "chars %llu words %llu word %llu\n",
                      k, qPrintable(w.chars1L->text()), qPrintable(w.words1L->text()),
                      qPrintable(w.sw1L->text()), static_cast<unsigned long long>(now.chars),
                      static_cast<unsigned long long>(now.words),
                      static_cast<unsigned long long>(now.occurrences));
      }
    }
    mismatches += wrong;

    const Stats c = statsof(clicks), m = statsof(models), h = statsof(handlers),
                hm = statsof(handling), p = statsof(paint);
    std::printf("\n[%zu MB] %s, %d keys in the middle of panel 1\n", mb, mode.name, keycount);
    std::printf("  full read-and-recount (toRawText + paneltext + count):  median %8.2f ms\n",
                full.median);
    auto row = [&](const char* what, const Stats& s, bool ratio) {
      std::printf("  %-44s median %7.3f  p90 %7.3f  max %8.3f ms", what, s.median, s.p90, s.max);
      if (ratio && s.median > 0 && s.p90 > 0)
        std::printf("   ratio %6.0fx / %5.0fx", full.median / s.median, full.p90 / s.p90);
      std::printf("\n");
    };
    row("change handling (panel model + Memo1Change)", hm, true);
    row("  of it: key press -> panel text updated", m, false);
    row("  of it: Memo1Change (count, counters)", h, false);
    row("whole keyClick (press + release, Qt layout)", c, true);
    row("repaint between keys (not in the above)", p, false);
    std::printf("  ratios: full recount median / per-key median, full recount p90 / per-key "
                "p90 (goal >= 20x)\n");
    if (mode.typecount)
      std::printf("  counters equal to a full recount after every key: %s\n",
                  wrong == 0 ? "yes" : "NO !!!");
    if (incomplete)
      std::printf("  (%d keys without a complete press/change/count sequence)\n", incomplete);
    std::fflush(stdout);
  }
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::TApplication app(argc, argv);

  std::vector<std::size_t> sizes = {10, 50};
  int keycount = 200;
  const QStringList args = QCoreApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--slow") {
      listslow = true;
    } else if (args[i] == "--keys" && i + 1 < args.size()) {
      keycount = args[++i].toInt();
    } else if (args[i] == "--sizes" && i + 1 < args.size()) {
      sizes = bench::sizesfrom(args[++i]);
    }
  }

  bench::TBenchWindow window;
  for (std::size_t mb : sizes)
    benchsize(window.window(), mb, keycount);

  std::printf("\n%s\n", mismatches == 0 ? "All counters matched a full recount."
                                        : "!!! COUNTERS DISAGREED WITH A FULL RECOUNT !!!");
  return mismatches == 0 ? 0 : 1;
}
