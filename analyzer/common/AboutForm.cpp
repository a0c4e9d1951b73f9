/*
 * Paints a small picture in code and lays it out beside the product name, version and precision in
 * a modal box. The constructor builds everything once, and Execute only shows the result. The
 * version comes from the caller, while the precision line is fixed text.
 */
#include "analyzer/common/AboutForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/qt/ModalDialogs.h"

namespace kalvo {

namespace {

// The picture: a decaying signal above its spectrum's peaks.
QPixmap Picture() {
  QPixmap pm(96, 96);
  pm.fill(QColor(244, 247, 252));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(170, 180, 200), 1));
  p.drawRect(0, 0, 95, 95);
  QPainterPath wave;
  for (int x = 4; x <= 92; ++x) {
    // t runs from 0 to 1 over 88 pixels, giving 4.5 periods that shrink as they go. At x = 4 the
    // wave starts on its axis, y = 30; at x = 9, t is about 0.057 and y about 12.7, near the first
    // crest.
    const double t = (x - 4) / 88.0;
    const double y = 30 - 20 * std::exp(-2.5 * t) * std::sin(2 * M_PI * 4.5 * t);
    if (x == 4) wave.moveTo(x, y);
    else wave.lineTo(x, y);
  }
  p.setPen(QPen(QColor(30, 80, 170), 2));
  p.drawPath(wave);
  p.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::FlatCap));
  const int heights[] = {30, 12, 22, 6, 14, 4};
  // Bars rise from y = 88 at x = 14, 27 and so on to 79; the tallest ends at y = 58, clear of the
  // wave.
  for (int i = 0; i < 6; ++i) p.drawLine(14 + 13 * i, 88, 14 + 13 * i, 88 - heights[i]);
  return pm;
}

}  // namespace

TAboutForm::TAboutForm(const std::string& Version) {
  setObjectName("AboutForm");
  setWindowTitle("About Quorvan");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* main = new QVBoxLayout(this);
  // Keeps the box at its layout's size hint: a longer version text widens it, and the user cannot
  // resize it.
  main->setSizeConstraint(QLayout::SetFixedSize);
  auto* top = new QHBoxLayout;
  auto* picture = new QLabel;
  picture->setObjectName("Picture");
  picture->setPixmap(Picture());
  top->addWidget(picture);
  auto* text = new QVBoxLayout;
  auto* product = new QLabel("Quorvan");
  product->setObjectName("ProductLabel");
  QFont f = product->font();
  f.setPointSizeF(f.pointSizeF() * 2);
  f.setBold(true);
  product->setFont(f);
  text->addWidget(product);
  FVersionLabel = new QLabel(QString::fromStdString("Version: " + Version));
  FVersionLabel->setObjectName("VersionLabel");
  FVersionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FPrecisionLabel = new QLabel("Computational precision: 32bit (single)");
  FPrecisionLabel->setObjectName("PrecisionLabel");
  text->addWidget(FVersionLabel);
  text->addWidget(FPrecisionLabel);
  text->addStretch(1);
  top->addLayout(text);
  top->addSpacing(12);
  // The labels were made without a parent; they get the dialog as theirs when their layout joins
  // the main one.
  main->addLayout(top);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  FCloseButton = new QPushButton("Close");
  FCloseButton->setObjectName("CloseButton");
  FCloseButton->setDefault(true);
  buttons->addWidget(FCloseButton);
  main->addLayout(buttons);
  connect(FCloseButton, &QPushButton::clicked, this, [this] { accept(); });
}

void TAboutForm::Execute() { ShowModal(*this); }

}  // namespace kalvo
