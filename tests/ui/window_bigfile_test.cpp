// A file of a few hundred MB as the user meets it (issue 16): opened with Ctrl+O, the caret sent
// to its end with Ctrl+End, a word typed there, the whole panel counted, and the file saved
// over itself, byte for byte what it was plus the typed word.
#include "files_window.h"
#include "platform/memo.h"

#include <QLabel>
#include <QPushButton>
#include <cstdio>
#include <fstream>
#include <string>

using filestest::FilesTest;
using filestest::ModalScript;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kBigFile = std::uint64_t{80} << 20; // still past the old 64 MiB limit
#else
constexpr std::uint64_t kBigFile = std::uint64_t{300} << 20;
#endif

// The memory the system has to give, from /proc/meminfo; 0 when it does not say.
std::uint64_t availablememory() {
  std::ifstream info("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  while (info >> key >> kib >> unit)
    if (key == "MemAvailable:") return kib * 1024;
  return 0;
}

// One line of the file: 15 words and 78 characters besides its CR LF.
constexpr std::string_view kLine =
    "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omega\r\n";
constexpr std::uint64_t kLineWords = 15;

TEST_F(FilesTest, AFileOfHundredsOfMegabytesOpensTakesKeysCountsAndSaves) {
  // The file, its copy in the panel and the window's own copies while it counts and saves.
  const std::uint64_t need = 6 * kBigFile;
  if (availablememory() < need)
    GTEST_SKIP() << "needs " << (need >> 20) << " MB of available memory, the system has "
                 << (availablememory() >> 20) << " MB";
  const std::uint64_t lines = kBigFile / kLine.size();
  const QString file = path("big.txt");
  {
    std::string block;
    for (int i = 0; i < 4096; ++i)
      block += kLine;
    std::ofstream out(file.toStdString(), std::ios::binary);
    for (std::uint64_t done = 0; done < lines; done += 4096)
      out.write(block.data(), static_cast<std::streamsize>(
                                  std::min<std::uint64_t>(4096, lines - done) * kLine.size()));
    ASSERT_TRUE(out.good());
  }
  const std::uint64_t size = lines * kLine.size();

  {
    ModalScript answers({filestest::choose(file)});
    shortcut(Qt::Key_O);
  }
  ASSERT_EQ(static_cast<std::uint64_t>(w->Memo1->length()), size);
  w->Memo1->setFocus();
  press(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(static_cast<std::uint64_t>(w->Memo1->selstart()), size);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xyz"));
  ASSERT_EQ(static_cast<std::uint64_t>(w->Memo1->length()), size + 3);

  click(w->CountallB);
  EXPECT_EQ(w->chars1L->text().toStdString(), std::to_string(lines * (kLine.size() - 2) + 3));
  EXPECT_EQ(w->words1L->text().toStdString(), std::to_string(lines * kLineWords + 1));

  {
    ModalScript answers({filestest::choose(file), filestest::press(QMessageBox::Yes)});
    shortcut(Qt::Key_S);
  }
  std::ifstream in(file.toStdString(), std::ios::binary);
  std::string chunk(kLine.size() * 4096, '\0');
  std::uint64_t read = 0;
  bool same = true;
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    const auto got = static_cast<std::size_t>(in.gcount());
    for (std::size_t at = 0; same && at < got; at += kLine.size()) {
      const std::string_view piece(chunk.data() + at, std::min(kLine.size(), got - at));
      if (read + at < size)
        same = piece == kLine.substr(0, piece.size());
      else
        same = piece == "xyz";
    }
    read += got;
  }
  EXPECT_TRUE(same);
  EXPECT_EQ(read, size + 3);
  std::remove(file.toStdString().c_str());
}

} // namespace
