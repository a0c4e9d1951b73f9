// The number-format form on screen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/edits/KalStepEdit.h"

namespace kalvo {
namespace {

using Screens = test::FormsTest;

// Opens the number-format form for a named edit, then checks its layout and that text is really
// drawn.
TEST_F(Screens, NumberFormatForm) {
  KALVO_REQUIRE_DISPLAY();
  QWidget host;
  auto* edit = new TKalFloatEdit(&host);
  edit->SetName("FreqEdit");
  edit->SetValue("44100");
  host.show();
  // Returns with the form open, so the test can take a picture of it.
  edit->OpenStepEditor(false);
  TKalStepEditForm* f = edit->StepEditor();
  ASSERT_NE(f, nullptr);
  const QImage img = test::GrabOnScreen(*f, "number_format_form");
  // Compared with an empty list instead of counting, so that a failure prints the names of the
  // widgets concerned.
  EXPECT_EQ(test::ClippedWidgets(*f), std::vector<std::string>{});
  EXPECT_EQ(test::TabOrderFaults(*f), std::vector<std::string>{});
  // Text is drawn on the buttons and in the edits.
  EXPECT_GT(test::DarkPixels(img, test::AreaOf(*f->OkButton(), img)), 10);
  EXPECT_GT(test::DarkPixels(img, test::AreaOf(*f->RealPartEdit(), img)), 10);
  EXPECT_GT(test::DarkPixels(img, test::AreaOf(*f->ScientificBox(), img)), 10);
  f->close();
}

TEST_F(Screens, NumericEditBox) {
  KALVO_REQUIRE_DISPLAY();
  QWidget host;
  auto* edit = new TKalFloatEdit(&host);
  edit->SetValue("2.5");
  edit->move(10, 10);
  // Leaves a margin of 10 on both sides of an edit 90 wide: 10 + 90 + 10 = 110.
  host.resize(110, 44);
  const QImage img = test::GrabOnScreen(host, "numeric_edit_box");
  // The value's text and both arrows are drawn.
  const QRect box = test::AreaOf(*edit, img);
  // Cuts off the spin button and 2 more pixels, so that dark pixels of the arrows are not counted
  // as text.
  const QRect text(box.left(), box.top(), box.width() - TKalFloatEdit::ButtonWidth - 2, box.height());
  EXPECT_GT(test::DarkPixels(img, text), 15);
  // An arrow is much smaller than a line of text, hence the lower threshold.
  EXPECT_GT(test::DarkPixels(img, test::AreaOf(*edit->Button()->UpButton(), img)), 3);
  EXPECT_GT(test::DarkPixels(img, test::AreaOf(*edit->Button()->DownButton(), img)), 3);
}

}  // namespace
}  // namespace kalvo
