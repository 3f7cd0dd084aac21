// halvex-embed-pictures QRC OUTPUT: writes the pictures a resource file lists as C++ pixel
// tables (premultiplied ARGB, one 32-bit word a pixel), for BuiltInImage. Run by the build.
//
// The monitor's first window needs a few small pictures. Decoding them at run time goes
// through the image reader, which loads every image format plugin (SVG with its library,
// JPEG, GIF, ICO) to ask whether it reads PNG: milliseconds and a megabyte before the window
// shows. The pixels are decoded once here instead.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QXmlStreamReader>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Picture {
    QString name; // the resource path, ":/prefix/alias"
    QImage image;
};

bool ReadResourceList(const QString& qrcPath, std::vector<Picture>& pictures) {
    QFile qrc(qrcPath);
    if (!qrc.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "halvex-embed-pictures: cannot read %s\n", qPrintable(qrcPath));
        return false;
    }
    const QString folder = QFileInfo(qrcPath).absolutePath();
    QXmlStreamReader xml(&qrc);
    QString prefix;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("qresource")) {
            prefix = xml.attributes().value(QLatin1String("prefix")).toString();
        } else if (xml.name() == QLatin1String("file")) {
            const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
            const QString file = xml.readElementText();
            if (!file.endsWith(QLatin1String(".png")))
                continue;
            QImage image(folder + "/" + file, "PNG");
            if (image.isNull()) {
                std::fprintf(stderr, "halvex-embed-pictures: cannot decode %s\n", qPrintable(file));
                return false;
            }
            pictures.push_back({":" + prefix + "/" + (alias.isEmpty() ? file : alias),
                                image.convertToFormat(QImage::Format_ARGB32_Premultiplied)});
        }
    }
    if (xml.hasError()) {
        std::fprintf(stderr, "halvex-embed-pictures: %s: %s\n", qPrintable(qrcPath),
                     qPrintable(xml.errorString()));
        return false;
    }
    return true;
}

std::string Table(const std::vector<Picture>& pictures) {
    std::string out = "// Written by halvex-embed-pictures from the toolkit's resource list.\n"
                      "#include \"ui/toolkit/BuiltInImage.h\"\n\n"
                      "namespace hvx {\nnamespace {\n";
    char word[16];
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const QImage& image = pictures[i].image;
        out += "const std::uint32_t kPixels" + std::to_string(i) + "[] = {";
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((y * image.width() + x) % 8 == 0)
                    out += "\n   ";
                std::snprintf(word, sizeof word, " 0x%08x,", line[x]);
                out += word;
            }
        }
        out += "\n};\n";
    }
    out += "} // namespace\n\nconst BuiltInPicture kBuiltInPictures[] = {\n";
    for (std::size_t i = 0; i < pictures.size(); ++i)
        out += "    {\"" + pictures[i].name.toStdString() + "\", " +
               std::to_string(pictures[i].image.width()) + ", " +
               std::to_string(pictures[i].image.height()) + ", kPixels" + std::to_string(i) +
               "},\n";
    out += "};\nconst std::size_t kBuiltInPictureCount = " + std::to_string(pictures.size()) +
           ";\n\n} // namespace hvx\n";
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: halvex-embed-pictures QRC OUTPUT\n");
        return 2;
    }
    std::vector<Picture> pictures;
    if (!ReadResourceList(QString::fromLocal8Bit(argv[1]), pictures))
        return 1;
    const std::string table = Table(pictures);
    // Written whole or not at all, so a failed run leaves no half table for the next build.
    const std::string temporary = std::string(argv[2]) + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "halvex-embed-pictures: cannot write %s\n", temporary.c_str());
        return 1;
    }
    const bool written = std::fwrite(table.data(), 1, table.size(), file) == table.size();
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "halvex-embed-pictures: cannot write %s\n", argv[2]);
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
