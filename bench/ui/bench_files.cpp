// Opening and saving benchmark: a 10 MB and a 50 MB text file opened into panel 1 and saved
// back, timed in one run against Qt's own setPlainText of the same text and against `cp` of
// the file; then the peak memory of the program holding the 50 MB file in panel 1 against a
// bare QPlainTextEdit holding the same text, each measured in a fresh process. Not a test: it
// prints figures (medians of interleaved repetitions).
//
//   bench_files [--sizes 10,50] [--reps 5] [--memreps 3]
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "app/MYcustomhistory.h"
#include "app/lexitallyU.h"
#include "benchutil.h"
#include "platform/application.h"
#include "platform/cp1252.h"
#include "platform/memo.h"
#include "platform/panelfile.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using bench::median;
using bench::timems;

// Lines of 40 to 83 characters of plain words, CR LF at each line end.
std::string sometext(std::size_t size) {
  static constexpr std::string_view kLine =
      "The quick brown fox jumps over the lazy dog while the panel counts every word of it.";
  std::string text;
  // The loop can overshoot `size` by at most one line and its CR LF, so this reserve keeps appends
  // from reallocating.
  text.reserve(size + kLine.size() + 2);
  for (std::size_t n = 0; text.size() < size; ++n) {
    // `n * 7 % 44` is `(n * 7) % 44`, in the range 0..43, so each line takes the first 40 to 83
    // characters of kLine. For example, n=1 gives 47, n=6 gives 82 and n=7 gives 45.
    text.append(kLine.substr(0, 40 + n * 7 % 44));
    text += "\r\n";
  }
  // Cuts the last line off so the text is exactly `size` bytes. A cut can end between CR and LF.
  text.resize(size);
  // A trailing lone CR becomes '.', so the text never ends in half a line break.
  if (text.back() == '\r') text.back() = '.';
  return text;
}

bool writefile(const QString& path, const std::string& bytes) {
  // Binary mode keeps the CR LF bytes as they are. The result reports the stream state after the
  // write.
  std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  // Waits with no time limit, so a timed call covers the whole child process. Its output is never
  // read.
  p.waitForFinished(-1);
}

// Peak and current resident memory of this process, in MB.
std::pair<double, double> memorymb() {
  // Linux-only; if the file cannot be opened, both figures stay 0.
  QFile status(QStringLiteral("/proc/self/status"));
  double hwm = 0, rss = 0;
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n')) {
      // `mid(6)` skips the field name, and the first token is the number in kB. For example,
      // "VmHWM:   204800 kB" gives 204800, which the return turns into 200 MB.
      if (line.startsWith("VmHWM:")) hwm = line.mid(6).trimmed().split(' ').value(0).toDouble();
      if (line.startsWith("VmRSS:")) rss = line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
  }
  return {hwm / 1024, rss / 1024};
}

void settle() {
  // Three rounds of queued events let layout and repaint work that setText or setPlainText posted
  // run inside the timed span.
  for (int i = 0; i < 3; ++i)
    QApplication::processEvents();
}

void benchsize(TmainF& w, QPlainTextEdit& bare, const QString& folder, std::size_t mb, int reps) {
  const std::string text = sometext(mb * 1000 * 1000);
  const QString file = folder + QStringLiteral("/in%1.txt").arg(mb);
  const QString saved = folder + QStringLiteral("/out%1.txt").arg(mb);
  const QString copied = folder + QStringLiteral("/cp%1.txt").arg(mb);
  writefile(file, text);
  // Converted once outside any timing, so the Qt side is timed without this conversion.
  const QString editor = platform::editortext(text);

  std::vector<double> read, settext, open, plain, histories, save, cp, cpsync;
  for (int r = 0; r < reps; ++r) {
    // Interleaved: each repetition times both sides, in alternating order.
    auto ours = [&] {
      // The panel is emptied and settled before the clock starts, so each open begins from an
      // empty panel.
      w.Memo1->setText("");
      settle();
      platform::PanelFile loaded;
      // The open is split: reading the file into a model (a), then handing it to the panel and
      // letting it settle (b). open records a + b.
      const double a = timems([&] { loaded = platform::readpanelmodel(file); });
      const double b = timems([&] {
        // loaded is declared afresh in each call, so moving its text out leaves nothing for a
        // later repetition.
        w.Memo1->setmodel(std::move(loaded.text));
        settle();
      });
      read.push_back(a);
      settext.push_back(b);
      open.push_back(a + b);
    };
    auto qt = [&] {
      bare.setPlainText(QString());
      settle();
      plain.push_back(timems([&] {
        bare.setPlainText(editor);
        settle();
      }));
    };
    // Even repetitions time the panel first, odd ones Qt first, so neither side always runs after
    // the other.
    if (r % 2 == 0) {
      ours();
      qt();
    } else {
      qt();
      ours();
    }
    // The histories' share of a command: three item files, each written whole.
    histories.push_back(timems([&] {
      w.openH->additem(file);
      w.save1H->additem(file);
      w.save2H->additem(file);
    }));

    auto oursave = [&] {
      QFile::remove(saved);
      save.push_back(timems([&] {
        const engine::SplitText t = w.Memo1->pieces();
        platform::writebytes(saved, t.pieces());
      }));
    };
    auto cps = [&] {
      // The copy is removed before each cp, so every cp creates a new file rather than overwriting
      // one.
      QFile::remove(copied);
      cp.push_back(timems([&] { run("cp", {file, copied}); }));
      QFile::remove(copied);
      cpsync.push_back(timems([&] {
        run("cp", {file, copied});
        // Syncs only the copy, so this figure adds the flush of the written bytes to the plain cp
        // time.
        run("sync", {copied});
      }));
    };
    if (r % 2 == 0) {
      oursave();
      cps();
    } else {
      cps();
      oursave();
    }
  }
  // Checked once, after the last repetition: the panel's text and the last saved file must both
  // equal the generated text byte for byte.
  const bool same = w.Memo1->text() == text && platform::readbytes(saved) == text;
  std::printf("\n%zu MB (%d repetitions, medians)%s\n", mb, reps,
              same ? "" : "  !!! TEXT DIFFERS !!!");
  // A ratio above 1 means the panel's open is slower. For example, open 120 ms against
  // setPlainText 100 ms prints 1.200.
  std::printf("  open:  read %.1f ms + panel %.1f ms = %.1f ms   setPlainText %.1f ms   "
              "ratio %.3f\n",
              median(read), median(settext), median(open), median(plain),
              median(open) / median(plain));
  std::printf("         histories (3 item files) %.1f ms\n", median(histories));
  std::printf("  save:  %.1f ms   cp %.1f ms (ratio %.2f)   cp + sync of the copy %.1f ms "
              "(ratio %.2f)\n",
              median(save), median(cp), median(save) / median(cp), median(cpsync),
              median(save) / median(cpsync));
  QFile::remove(file);
  QFile::remove(saved);
  QFile::remove(copied);
}

// A child process: the memory of one side holding the file.
int memchild(const QString& side, const QString& file) {
  QTemporaryDir dir;
  platform::setprogramfile(dir.filePath(QStringLiteral("lexitally")));
  const auto [hwm0, rss0] = [&] {
    if (side == "program") {
      // Never deleted, so the window still exists when the figures are taken.
      static TmainF* w = new TmainF; // lives to the end of the process
      w->show();
      settle();
      // The baseline is taken after the window is shown and settled, so growth counts only the
      // dropped file.
      const auto before = memorymb();
      w->Memo1DragDrop(file);
      settle();
      return before;
    }
    static QPlainTextEdit* bare = new QPlainTextEdit;
    bare->resize(781, 153);
    bare->show();
    settle();
    const auto before = memorymb();
    {
      QFile f(file);
      f.open(QIODevice::ReadOnly);
      const QByteArray bytes = f.readAll();
      bare->setPlainText(platform::editortext(std::string_view(bytes.constData(), bytes.size())));
    }
    settle();
    return before;
  }();
  const auto [hwm, rss] = memorymb();
  // Four numbers: baseline peak, baseline resident, final peak, final resident. benchmemory parses
  // them by position.
  std::printf("%.1f %.1f %.1f %.1f\n", hwm0, rss0, hwm, rss);
  return 0;
}

void benchmemory(const QString& folder, std::size_t mb, int reps) {
  const QString file = folder + QStringLiteral("/mem%1.txt").arg(mb);
  writefile(file, sometext(mb * 1000 * 1000));
  std::vector<double> peak[2], rss[2], base[2];
  const char* sides[2] = {"program", "bare"};
  for (int r = 0; r < reps; ++r) {
    for (int k = 0; k < 2; ++k) {
      // The side order flips each repetition: program then bare on even repetitions, bare then
      // program on odd ones.
      const int side = (r % 2 == 0) ? k : 1 - k;
      QProcess p;
      // Restarts this executable in child mode. main recognises exactly these three arguments
      // before it parses any options.
      p.start(QCoreApplication::applicationFilePath(),
              {"--memchild", QString::fromLatin1(sides[side]), file});
      p.waitForFinished(-1);
      const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
      // A child that printed fewer than four fields is left out of the medians. f[0], the baseline
      // peak, is not used; the baseline comes from f[1].
      if (f.size() < 4) continue;
      base[side].push_back(f[1].toDouble());
      peak[side].push_back(f[2].toDouble());
      rss[side].push_back(f[3].toDouble());
    }
  }
  std::printf("\nMemory with a %zu MB file in panel 1 (fresh process each, %d each, medians)\n", mb,
              reps);
  for (int s = 0; s < 2; ++s)
    std::printf("  %-8s before %.0f MB   peak %.0f MB   resident after %.0f MB\n", sides[s],
                median(base[s]), median(peak[s]), median(rss[s]));
  std::printf("  peak ratio program/bare %.2f   resident ratio %.2f\n",
              median(peak[0]) / median(peak[1]), median(rss[0]) / median(rss[1]));
  // Growth is peak minus baseline, divided by the file size in MB. For example, a peak of 400 over
  // a baseline of 100 with a 50 MB file gives 300 MB and 6.0.
  std::printf("  growth for the text: program %.0f MB (%.1f bytes per byte), bare %.0f MB "
              "(%.1f)\n",
              median(peak[0]) - median(base[0]),
              (median(peak[0]) - median(base[0])) / static_cast<double>(mb),
              median(peak[1]) - median(base[1]),
              (median(peak[1]) - median(base[1])) / static_cast<double>(mb));
  QFile::remove(file);
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::TApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  // Child mode is checked before options are parsed, so a child never runs the benchmarks.
  if (args.size() == 4 && args[1] == "--memchild") return memchild(args[2], args[3]);

  std::vector<std::size_t> sizes = {10, 50};
  int reps = 5;
  int memreps = 3;
  // An option must have a value after it; a trailing option with no value is ignored, and unknown
  // words are skipped one at a time.
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == "--reps")
      reps = args[++i].toInt();
    else if (args[i] == "--memreps")
      memreps = args[++i].toInt();
    else if (args[i] == "--sizes")
      sizes = bench::sizesfrom(args[++i]);
  }

  // Declared outside the block so the folder outlives the window and is still there for
  // benchmemory.
  QTemporaryDir dir; // the benchmark's text files
  {
    // The window and the bare editor are destroyed at the end of this block, before the memory
    // runs start.
    bench::TBenchWindow window;
    TmainF& w = window.window();
    QPlainTextEdit bare;
    // Given the panel's size, so both editors lay out the same visible area.
    bare.resize(w.Memo1->size());
    bare.show();
    settle();
    std::printf("Opening and saving panel 1 (%s)\n", qPrintable(dir.path()));
    for (std::size_t mb : sizes)
      benchsize(w, bare, dir.path(), mb, reps);
  }
  // Memory is measured only for the last size listed. `--memreps 0` skips it.
  if (memreps > 0) benchmemory(dir.path(), sizes.back(), memreps);
  return 0;
}
