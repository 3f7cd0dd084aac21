/*
 * Command-line entry of the gallery tool. With one argument it renders every gallery sheet into
 * that folder; with --render-icons SVGDIR OUTDIR it renders the icons; with --grab-screen FILE it
 * saves the primary screen. Any other argument count prints the usage and exits with 2.
 */
#include "Gallery.h"
#include "MonitorSheets.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QElapsedTimer timer;
    timer.start();
    // Icon rendering counts as success only when at least one picture was written.
    if (args.size() == 4 && args[1] == QLatin1String("--render-icons")) {
        const int n = hvx::RenderIcons(args[2], args[3]);
        std::printf("%d pictures written in %lld ms\n", n, static_cast<long long>(timer.elapsed()));
        return n > 0 ? 0 : 1;
    }
    if (args.size() == 3 && args[1] == QLatin1String("--grab-screen"))
        return hvx::GrabScreen(args[2]) ? 0 : 1;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: halvex_gallery OUTDIR\n"
                             "       halvex_gallery --render-icons SVGDIR OUTDIR\n"
                             "       halvex_gallery --grab-screen FILE\n");
        return 2;
    }
    const int n = hvx::RenderGallery(args[1]);
    // RenderGallery reports failure as -1, giving exit status 1; zero sheets written still exits
    // with 0.
    if (n < 0)
        return 1;
    std::printf("%d gallery sheets written to %s in %lld ms\n", n, qPrintable(args[1]),
                static_cast<long long>(timer.elapsed()));
    return 0;
}
