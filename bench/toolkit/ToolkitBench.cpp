// Cost of the colour arithmetic and of painting each toolkit control once, offscreen.
#include "core/toolkit/ColorModel.h"
#include "ui/toolkit/CFlatComboBox.h"
#include "ui/toolkit/CFlatMenu.h"
#include "ui/toolkit/CHoverButton.h"
#include "ui/toolkit/CTaskbarNotifier.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace hvx;

void BM_RgbToHls(benchmark::State& state) {
    Colorref c = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RgbToHls(c));
        c = (c + 0x010305) & 0xFFFFFF;
    }
}
BENCHMARK(BM_RgbToHls);

void BM_HlsToRgb(benchmark::State& state) {
    PackedHls v = 0x00408000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(HlsToRgb(v));
        v = (v + 0x010307) & 0xFFFFFF;
    }
}
BENCHMARK(BM_HlsToRgb);

void BM_HlsAdjust(benchmark::State& state) {
    Colorref c = MakeRgb(49, 106, 197);
    for (auto _ : state) {
        benchmark::DoNotOptimize(HlsAdjust(c, 80, -66));
        c = (c + 0x010101) & 0xFFFFFF;
    }
}
BENCHMARK(BM_HlsAdjust);

// Renders a widget into a reused image, as a repaint of the whole control would.
void PaintLoop(benchmark::State& state, QWidget& w) {
    QImage target(w.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        w.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}

void BM_PaintHoverButton(benchmark::State& state) {
    QDialog dialog;
    CHoverButton button(QStringLiteral("서버 실행"), &dialog);
    button.resize(90, 24);
    dialog.show();
    if (state.range(0) == 1) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&button, &enter);
    }
    PaintLoop(state, button);
}
BENCHMARK(BM_PaintHoverButton)->Arg(0)->Arg(1);

void BM_PaintFlatCombo(benchmark::State& state) {
    QDialog dialog;
    CFlatComboBox combo(&dialog);
    combo.addItems({QStringLiteral("On"), QStringLiteral("Off")});
    combo.resize(160, 22);
    dialog.show();
    PaintLoop(state, combo);
}
BENCHMARK(BM_PaintFlatCombo);

void BM_PaintFlatMenu(benchmark::State& state) {
    QWidget owner;
    EnableFlatMenus(&owner, true);
    CFlatMenu menu(&owner);
    for (int i = 0; i < 10; ++i)
        menu.addAction(QStringLiteral("Item %1\tCtrl+%1").arg(i));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Exit"));
    menu.popup(QPoint(10, 10));
    QApplication::processEvents();
    PaintLoop(state, menu);
    menu.hide();
}
BENCHMARK(BM_PaintFlatMenu);

void BM_PaintNotifier(benchmark::State& state) {
    QWidget owner;
    CTaskbarNotifier notifier;
    notifier.CreateStandard(&owner);
    notifier.resize(180, 100);
    notifier.Popup(QStringLiteral("A new release is out. Click here to update."), 500, 3000, 500);
    QImage target(180, 100, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        notifier.PaintContent(p);
    }
    notifier.Hide();
}
BENCHMARK(BM_PaintNotifier);

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
