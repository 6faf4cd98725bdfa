// Appending at the end of a panel: one edit, and nothing before the end is touched.
#include "platform/cp1252.h"
#include "platform/memo.h"
#include "platform/memoprobe.h"
#include "platform_util.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <string>

using platform::TMemo;

TEST(MemoAppend, AddsAtTheEndAsOneUndoStep) {
  TMemo memo;
  memo.resize(400, 200);
  ASSERT_TRUE(platformtest::showfocused(memo));
  memo.setText("first\r\nsecond");
  memo.setselstart(2);
  memo.setsellength(3);
  QSignalSpy changes(&memo, &TMemo::changed);

  memo.appendtext("\r\nthird\n\xA0\r");
  EXPECT_EQ(memo.text(), "first\r\nsecond\r\nthird\r\n\xA0\r\n");
  EXPECT_EQ(memo.text(), platform::MemoProbe::shown(memo));
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(memo.lastedit().pos, 13u);
  EXPECT_EQ(memo.lastedit().removed, "");
  EXPECT_EQ(memo.lastedit().added, 12u);
  EXPECT_EQ(platform::MemoProbe::fullreads(memo), 0u);
  EXPECT_EQ(memo.selstart(), 2); // the selection stays
  EXPECT_EQ(memo.seltext(), "rst");

  memo.appendtext(""); // nothing to add: no change
  EXPECT_EQ(changes.count(), 1);

  memo.undoedit();
  EXPECT_EQ(memo.text(), "first\r\nsecond");
  EXPECT_EQ(changes.count(), 2);
}
