// Typing benchmark: keystrokes in panel 1 holding a large text, with counting while typing on,
// each timed against a full count of the same panel in the same run, key by key. The texts are
// an ordinary English-like one and the shapes that defeat a count kept from the edit's
// neighbourhood (typing_texts.h). Not a test: it prints figures and checks, after every
// keystroke, that the counters show what a full count of the panel gives.
//
//   bench_typing [--sizes 10,50] [--keys 200] [--texts ordinary|all|1,3,...]
//                [--linekeys 10] [--long-lines] [--slow]
//
// The keys are pressed in panel 1; bench_live_engine times the counters alone on the same
// texts. Qt's editor lays out a line whole on every key: seconds a key for a line of 10 MB of
// prose, minutes for 10 MB without a place to break it (base64, "aaaa..."). So the texts
// without line breaks are typed into only with --long-lines, and then get --linekeys keys.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Exit code 1 when a counter ever
// disagreed with the full count.
#include "app/lexitallyU.h"
#include "benchutil.h"
#include "engine/counting.h"
#include "engine/textmodel.h"
#include "platform/application.h"
#include "platform/cp1252.h"
#include "platform/guard.h"
#include "platform/memo.h"
#include "platform/memoprobe.h"
#include "platform/panelview.h"
#include "settings/settings.h"
#include "typing_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace typingbench;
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
    {"whole words", true, true, true},
    {"substrings", true, true, false},
}};

struct FullCount {
  std::uint64_t chars = 0, words = 0, occurrences = 0;
};

// The full count the live counters stand in for: the panel's two pieces through the block
// kernels, as the counters count when they cannot count from the edit.
FullCount fullcount(const platform::TMemo& memo, const Mode& mode, std::string_view word) {
  const engine::SplitText pieces = memo.pieces();
  FullCount out;
  if (mode.specific) {
    engine::WordOccurrenceCounter counter(word, false, mode.wholewords);
    for (std::string_view piece : pieces.pieces())
      counter.feed(piece);
    out.occurrences = counter.finish();
  } else {
    engine::CharWordCounter counter;
    for (std::string_view piece : pieces.pieces())
      counter.feed(piece);
    out.chars = counter.chars();
    out.words = counter.words();
  }
  return out;
}

// The same from Qt's document: its raw text converted to the panel's 8-bit CR LF text and
// counted whole. Checks that the panel's text is the document's.
FullCount rereadcount(const platform::TMemo& memo, const Mode& mode, std::string_view word) {
  const std::string text = platform::MemoProbe::shown(memo);
  FullCount out;
  if (mode.specific) {
    out.occurrences = engine::countword(text, word, false, mode.wholewords);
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
//   modelled  the panel's view reports its change: its model and line index are up to date;
//   counting  the panel's change event reaches the window, and
//   counted   the window's change handler Memo1Change has finished (status line, count,
//             counters). The window's connection is moved between two probes for this.
// The view paints the changed rows later, in the event loop; that is counted only in the whole
// keyClick when the loop runs.
class Probe : public QObject {
public:
  explicit Probe(TmainF& w) : memo_(w.Memo1), editor_(&platform::MemoProbe::view(*w.Memo1)) {
    editor_->installEventFilter(this);
    QObject::connect(editor_, &platform::PanelView::changed, this, [this] {
      if (!modelled_) modelled_ = Clock::now();
    });
    QObject::connect(memo_, &platform::TMemo::changed, this, [this] { counting_ = Clock::now(); });
    if (QObject::disconnect(memo_, &platform::TMemo::changed, &w, nullptr))
      QObject::connect(memo_, &platform::TMemo::changed, &w,
                       platform::guarded(&w, &TmainF::Memo1Change));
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
  // The view's edit of its model.
  double model() const { return msbetween(*pressed_, *modelled_); }
  // The window's change handler.
  double handler() const { return msbetween(*counting_, *counted_); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == editor_ && event->type() == QEvent::KeyPress && !pressed_)
      pressed_ = Clock::now();
    return false;
  }

private:
  platform::TMemo* memo_;
  platform::PanelView* editor_; // where the panel's keys arrive
  std::optional<Clock::time_point> pressed_, modelled_, counting_, counted_;
};

void setmode(TmainF& w, const Mode& mode, std::string_view word) {
  settings.typecount = mode.typecount;
  settings.specificwords = mode.specific;
  w.updateviewkind();
  w.tocountE->setText(QString::fromLatin1(word.data(), static_cast<int>(word.size())));
  w.mcCB->setChecked(false);
  w.wwCB->setChecked(mode.wholewords);
  w.tocountEExit(); // the word box's recount, as when the focus leaves it
  // One change event's worth of counting, so the counters hold the counts of the text as it
  // is and the first key is handled like every other.
  w.Memo1Change();
}

int mismatches = 0;
bool listslow = false; // --slow: list the keys that took long
int linekeys = 10;     // keys typed into a text without line breaks

// Setting a panel: the conversion against Qt's own setPlainText of the same text. The
// conversion runs three times: the first pays for fresh memory, the others reuse it.
void benchsettext(TmainF& w, const std::string& text) {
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

void benchtext(TmainF& w, Probe& probe, const TypingText& t, std::size_t mb, int keycount) {
  const std::size_t size = mb * 1000 * 1000;
  std::printf("\n=== panel 1 with %zu MB: %s, counting '%.*s' ===\n", mb, t.name,
              static_cast<int>(t.word.size()), t.word.data());
  std::fflush(stdout);
  const std::string text = t.make(size);
  if (t.ordinary && t.make == englishtext) benchsettext(w, text);

  const std::vector<int> keys = keystrokes(t, t.oneline ? std::min(keycount, linekeys) : keycount);
  for (const Mode& mode : kModes) {
    // Every mode starts from the same text and layout: typing makes the edited line long,
    // and Qt's editor handles a long wrapped line more slowly than a short one.
    settings.typecount = false;
    const double set = timems([&] { w.Memo1->setText(text); });
    setmode(w, mode, t.word);
    w.Memo1->setFocus();
    w.Memo1->setselstart(w.Memo1->length() / 2);
    QApplication::processEvents();
    if (!w.Memo1->hasFocus()) {
      std::printf("!!! panel 1 did not take the focus; skipping\n");
      ++mismatches;
      continue;
    }
    const double reread = timems([&] { rereadcount(*w.Memo1, mode, t.word); });

    std::vector<double> clicks, models, handlers, handling, paint, fulls;
    int incomplete = 0, wrong = 0;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const int key = keys[k];
      paint.push_back(timems([] { QApplication::processEvents(); }));
      QWidget* target = QApplication::focusWidget();
      probe.reset();
      const double click = timems([&] {
        if (key == kBackspace)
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
                      k, key == kBackspace ? "Backspace" : std::string(1, char(key)).c_str(), click,
                      probe.model(), probe.handler());
      } else {
        ++incomplete;
      }
      // The full count runs in every mode, also where nothing is compared, so that each mode
      // types under the same memory traffic between keys.
      FullCount now;
      fulls.push_back(timems([&] { now = fullcount(*w.Memo1, mode, t.word); }));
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
    // After the last key, also against the document itself.
    const bool documentagrees =
        !mode.typecount || countersmatch(w, mode, rereadcount(*w.Memo1, mode, t.word));
    if (!documentagrees) ++wrong;
    mismatches += wrong;

    const Stats c = statsof(clicks), m = statsof(models), h = statsof(handlers),
                hm = statsof(handling), p = statsof(paint), full = statsof(fulls);
    std::printf("\n[%zu MB %s] %s, %zu keys in the middle of panel 1\n", mb, t.name, mode.name,
                keys.size());
    std::printf("  full count of the panel's pieces (after every key): median %7.3f  p90 %7.3f "
                "ms; read-and-recount from the document %.1f ms; setText %.0f ms\n",
                full.median, full.p90, reread, set);
    auto row = [&](const char* what, const Stats& s, bool ratio) {
      std::printf("  %-44s median %7.3f  p90 %7.3f  max %8.3f ms", what, s.median, s.p90, s.max);
      if (ratio && s.median > 0 && s.p90 > 0)
        std::printf("   ratio %7.1fx / %6.1fx", full.median / s.median, full.p90 / s.p90);
      std::printf("\n");
    };
    row("change handling (panel model + Memo1Change)", hm, true);
    row("  of it: key press -> panel text updated", m, false);
    row("  of it: Memo1Change (count, counters)", h, true);
    row("whole keyClick (press + release, Qt layout)", c, false);
    row("repaint between keys (not in the above)", p, false);
    std::printf("  ratios: full count median / per-key median, full count p90 / per-key p90 "
                "(goals: >= 1x on every text, >= 20x on ordinary ones)\n");
    if (mode.typecount)
      std::printf("  counters equal to a full count after every key: %s\n",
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
  bool longlines = false;
  std::vector<TypingText> texts = typingtexts();
  const QStringList args = QCoreApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--slow") {
      listslow = true;
    } else if (args[i] == "--keys" && i + 1 < args.size()) {
      keycount = args[++i].toInt();
    } else if (args[i] == "--linekeys" && i + 1 < args.size()) {
      linekeys = args[++i].toInt();
    } else if (args[i] == "--long-lines") {
      longlines = true;
    } else if (args[i] == "--sizes" && i + 1 < args.size()) {
      sizes = bench::sizesfrom(args[++i]);
    } else if (args[i] == "--texts" && i + 1 < args.size()) {
      texts = choosetexts(args[++i].toStdString());
    }
  }

  bench::TBenchWindow window;
  TmainF& w = window.window();
  Probe probe(w);
  for (const TypingText& t : texts)
    for (std::size_t mb : sizes) {
      if (t.oneline && !longlines) {
        std::printf("\n=== panel 1 with %zu MB: %s: left out, Qt's editor takes seconds to "
                    "minutes a key on one line of that size (--long-lines) ===\n",
                    mb, t.name);
        continue;
      }
      benchtext(w, probe, t, mb, keycount);
    }

  std::printf("\n%s\n", mismatches == 0 ? "All counters matched a full count."
                                        : "!!! COUNTERS DISAGREED WITH A FULL COUNT !!!");
  return mismatches == 0 ? 0 : 1;
}
