// Writes the C++ source that embeds bitmaps in a program built on the layer:
//   win32_layer_embed_bitmaps --output FILE --script RC [--compact] [NAME FILE]...
// Each NAME registers at static initialisation with the bytes of its FILE;
// with --compact, those that take a mirrored form (mirrored_form.h) go in it.
// RC, the resource script the names come from, is only named in the source.
// The source is written only when it changes, so that an unchanged script
// costs no recompilation. Runs on the build's host, also when the layer is
// built for another system.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "resources/mirrored_form.h"

namespace {

struct Bitmap {
    std::string name;
    std::string path;
};

struct Options {
    std::string output;
    std::string script;
    bool compact = false;
    std::vector<Bitmap> bitmaps;
};

bool ReadOptions(int argc, char** argv, Options& options) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::vector<std::string_view> pairs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--compact") {
            options.compact = true;
        } else if ((args[i] == "--output" || args[i] == "--script") && i + 1 < args.size()) {
            (args[i] == "--output" ? options.output : options.script) = args[i + 1];
            ++i;
        } else {
            pairs.push_back(args[i]);
        }
    }
    if (options.output.empty() || options.script.empty() || pairs.size() % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        options.bitmaps.push_back({std::string(pairs[i]), std::string(pairs[i + 1])});
    }
    return true;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Each byte as 0x and its two digits, or, with <bare>, its digits without a
// leading zero, and a comma after each.
void PutBytes(std::string& out, const std::uint8_t* bytes, std::size_t count, bool bare) {
    char digits[8];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, bare ? "0x%x," : "0x%02x,", bytes[i]);
        out += digits;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::cerr << "usage: win32_layer_embed_bitmaps --output FILE --script RC [--compact] "
                     "[NAME FILE]...\n";
        return 2;
    }
    std::string body =
        "// Generated from " + options.script + "; do not edit.\n#include <cstddef>\n\n";
    body +=
        "namespace w32layer {\n"
        "void RegisterBitmapResource(const char* name, const unsigned char* data, std::size_t "
        "size);\n"
        "void RegisterMirroredBitmapResource(const char* name, const unsigned char* data, "
        "std::size_t size,\n"
        "                                    std::size_t file_size);\n"
        "}\n\nnamespace {\n\n";
    std::string registrations;
    std::size_t index = 0;
    for (const Bitmap& bitmap : options.bitmaps) {
        std::vector<std::uint8_t> file;
        if (!ReadFile(bitmap.path, file)) {
            // Gone since the configure, which would have stopped.
            std::cerr << options.script << ": bitmap " << bitmap.name << " names " << bitmap.path
                      << ", which does not exist\n";
            return 1;
        }
        const std::string array = "kBitmap" + std::to_string(index);
        body += "const unsigned char " + array + "[] = {";
        const auto form = options.compact
                              ? w32layer::resources::MirrorBitmap(file.data(), file.size())
                              : std::nullopt;
        if (form) {
            // The header as in the file; the masked rest in as few digits as
            // each byte takes, which keeps the larger pictures' source short.
            PutBytes(body, form->bytes.data(), form->header, false);
            PutBytes(body, form->bytes.data() + form->header, form->bytes.size() - form->header,
                     true);
            registrations += "        w32layer::RegisterMirroredBitmapResource(\"" + bitmap.name +
                             "\", " + array + ", " + std::to_string(form->bytes.size()) + ", " +
                             std::to_string(file.size()) + ");\n";
        } else {
            if (file.empty()) {
                body += "0";  // an array has at least one element
            }
            PutBytes(body, file.data(), file.size(), false);
            registrations += "        w32layer::RegisterBitmapResource(\"" + bitmap.name + "\", " +
                             array + ", " + std::to_string(file.size()) + ");\n";
        }
        body += "};\n";
        ++index;
    }
    body += "\nstruct Registration {\n    Registration() {\n" + registrations + "    }\n};\n";
    body += "const Registration registration;\n\n}  // namespace\n";

    std::ifstream old_file(options.output, std::ios::binary);
    std::ostringstream old;
    old << old_file.rdbuf();
    if (old_file && old.str() == body) {
        return 0;
    }
    old_file.close();
    std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
    out << body;
    out.close();
    if (!out) {
        std::cerr << "win32_layer_embed_bitmaps: cannot write " << options.output << "\n";
        return 1;
    }
    return 0;
}
