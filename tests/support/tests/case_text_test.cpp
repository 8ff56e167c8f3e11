// The case texts of test names: line ends and bytes outside printable ASCII written out.
#include "support/case_text.h"

#include <gtest/gtest.h>

namespace {

TEST(CaseText, WritesOutLineEndsAndBytesOutsidePrintableAscii) {
  EXPECT_EQ(testsupport::caseText(""), "(empty)");
  EXPECT_EQ(testsupport::caseText("00001234C00005 text"), "00001234C00005 text");
  EXPECT_EQ(testsupport::caseText("a\r\nb\n\r"), "a<CR><LF>b<LF><CR>");
  EXPECT_EQ(testsupport::caseText("\x81\x9A\t\x7F~"), "<81><9A><09><7F>~");
}

}  // namespace
