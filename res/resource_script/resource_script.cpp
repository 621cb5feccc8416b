// Writes the Windows resource script of the program's templates, menus, bitmaps and icon, for
// windres: the same data the other backends read from the platform's registries, so there is one
// copy of each template.
//   doz_resource_script OUTPUT_FOLDER ICON_PNG...
// writes OUTPUT_FOLDER/doz.rc, a .bmp file per bitmap and doz.ico (the PNG images, each whole).
// Texts are the templates' bytes, Windows-1252, as the program's are everywhere.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/plondu/dialog_templates.h"
#include "platform/bitmaps.h"
#include "platform/templates.h"
#include "res/resources.h"

namespace {

namespace fs = std::filesystem;

constexpr DWORD kVisible = 0x10000000;  // WS_VISIBLE, which windres adds to a control unless told
constexpr int kIconId = 1;              // the program file's icon: its first icon resource

std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// A quoted string of the script: quotes doubled, backslashes escaped, bytes kept.
std::string Quoted(const char* text) {
    std::string out = "\"";
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        if (*p == '"') {
            out += "\"\"";
        } else if (*p == '\\') {
            out += "\\\\";
        } else if (*p == '\n' || *p == '\r' || *p == '\t') {
            throw std::runtime_error("a line end or tab in a template text");
        } else {
            out += *p;
        }
    }
    return out + "\"";
}

// A resource name: the templates' names are identifiers, which the script takes unquoted.
std::string Name(const char* name) {
    const std::string text = name != nullptr ? name : "";
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) {
        throw std::runtime_error("template name \"" + text + "\" is not an identifier");
    }
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            throw std::runtime_error("template name \"" + text + "\" is not an identifier");
        }
    }
    return text;
}

void WriteDialog(std::ostream& rc, const DialogTemplate& d) {
    rc << Name(d.name) << " DIALOG " << d.x << ", " << d.y << ", " << d.width << ", " << d.height
       << "\nSTYLE " << Hex(d.style) << "\nCAPTION " << Quoted(d.caption) << "\n";
    if (d.menu != nullptr) rc << "MENU " << Name(d.menu) << "\n";
    if (d.fontName != nullptr) rc << "FONT " << d.fontPoints << ", " << Quoted(d.fontName) << "\n";
    rc << "BEGIN\n";
    for (const DialogItemTemplate& item : d.items) {
        rc << "    CONTROL " << Quoted(item.text) << ", " << item.id << ", "
           << Quoted(item.className) << ", " << Hex(item.style);
        if ((item.style & kVisible) == 0) rc << " | NOT " << Hex(kVisible);
        rc << ", " << item.x << ", " << item.y << ", " << item.width << ", " << item.height << "\n";
    }
    rc << "END\n\n";
}

void WriteMenu(std::ostream& rc, const MenuTemplate& m) {
    rc << Name(m.name) << " MENU\nBEGIN\n";
    bool open = false;
    for (const MenuItemTemplate& item : m.items) {
        if (item.level == 0) {
            if (open) rc << "    END\n";
            rc << "    POPUP " << Quoted(item.text) << "\n    BEGIN\n";
            open = true;
        } else if (!open) {
            throw std::runtime_error("menu \"" + std::string(m.name) +
                                     "\": an item before its drop-down");
        } else if (item.text == nullptr) {
            rc << "        MENUITEM SEPARATOR\n";
        } else {
            rc << "        MENUITEM " << Quoted(item.text) << ", " << item.id << "\n";
        }
    }
    if (open) rc << "    END\n";
    rc << "END\n\n";
}

void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A 4-bit bitmap file in the standard palette, rows bottom up, each padded to 4 bytes.
std::string BitmapFile(const BitmapResource& b) {
    if (BitmapColors(b).empty()) {
        throw std::runtime_error("bitmap " + std::to_string(b.id) + " is malformed");
    }
    const auto rowBytes = static_cast<std::uint32_t>(((b.width + 1) / 2 + 3) / 4 * 4);
    const std::uint32_t pixels = rowBytes * static_cast<std::uint32_t>(b.height);
    constexpr std::uint32_t kHeaders = 14 + 40 + 16 * 4;
    std::string out = "BM";
    Put32(out, kHeaders + pixels);
    Put32(out, 0);
    Put32(out, kHeaders);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(b.width));
    Put32(out, static_cast<std::uint32_t>(b.height));
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);  // no compression
    Put32(out, pixels);
    Put32(out, 2835);  // 72 dots an inch
    Put32(out, 2835);
    Put32(out, 16);
    Put32(out, 16);
    for (COLORREF c : kStandardPalette16) {
        out += static_cast<char>((c >> 16) & 0xFF);  // blue, green, red, 0
        out += static_cast<char>((c >> 8) & 0xFF);
        out += static_cast<char>(c & 0xFF);
        out += '\0';
    }
    for (int y = b.height - 1; y >= 0; --y) {
        std::string row(rowBytes, '\0');
        for (int x = 0; x < b.width; ++x) {
            int index = 0;
            for (const BitmapLegendEntry& e : b.legend) {
                if (e.letter == b.rows[static_cast<std::size_t>(y)][x]) index = e.paletteIndex;
            }
            row[static_cast<std::size_t>(x / 2)] |=
                static_cast<char>(x % 2 == 0 ? index << 4 : index);
        }
        out += row;
    }
    return out;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// An icon file holding each PNG image whole, as Windows reads icons of any size.
std::string IconFile(const std::vector<fs::path>& pngs) {
    std::vector<std::string> images;
    for (const fs::path& png : pngs) images.push_back(ReadFile(png));
    std::string out;
    Put16(out, 0);
    Put16(out, 1);  // an icon
    Put16(out, static_cast<unsigned>(images.size()));
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::string& image = images[i];
        if (image.size() < 24 || image.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
            image.compare(12, 4, "IHDR") != 0) {
            throw std::runtime_error(pngs[i].string() + " is not a PNG image");
        }
        const std::uint32_t width = BigEndian32(image, 16), height = BigEndian32(image, 20);
        if (width == 0 || height == 0 || width > 256 || height > 256) {
            throw std::runtime_error(pngs[i].string() + " is larger than an icon can be");
        }
        out += static_cast<char>(width == 256 ? 0 : width);  // 0 stands for 256
        out += static_cast<char>(height == 256 ? 0 : height);
        out += '\0';  // no palette
        out += '\0';
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<std::uint32_t>(image.size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(image.size());
    }
    for (const std::string& image : images) out += image;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: doz_resource_script OUTPUT_FOLDER ICON_PNG...\n";
        return 2;
    }
    try {
        const fs::path folder = argv[1];
        fs::create_directories(folder);
        std::ostringstream rc;
        rc << "// Generated by doz_resource_script from the program's templates: do not edit.\n"
           << "#pragma code_page(1252)\n\n";
        WriteFile(folder / "doz.ico", IconFile({argv + 2, argv + argc}));
        rc << kIconId << " ICON \"doz.ico\"\n";
        for (const BitmapResource* b : ProgramBitmaps()) {
            const std::string file = "bitmap-" + std::to_string(b->id) + ".bmp";
            WriteFile(folder / file, BitmapFile(*b));
            rc << b->id << " BITMAP " << Quoted(file.c_str()) << "\n";
        }
        rc << "\n";
        for (const MenuTemplate* m : ProgramMenuTemplates()) WriteMenu(rc, *m);
        for (const DialogTemplate* d : ProgramDialogTemplates()) WriteDialog(rc, *d);
        for (const DialogTemplate* d : plondu::DialogTemplates()) WriteDialog(rc, *d);
        WriteFile(folder / "doz.rc", rc.str());
    } catch (const std::exception& e) {
        std::cerr << "doz_resource_script: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
