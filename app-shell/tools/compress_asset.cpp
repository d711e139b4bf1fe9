// Build-time tool: compresses one file with Brotli and writes a C++ source that holds the stream as
// a constant array in read-only data, behind a function returning a span of it.
//
//   compress_asset <input> <output.cpp> <header to include> <namespace> <function>
#include <brotli/decode.h>
#include <brotli/encode.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The strongest setting: the stream is made once at build time and read at every start.
constexpr int kQuality = BROTLI_MAX_QUALITY;
constexpr int kWindowBits = 22;

bool read_file(const char* path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool compress(const std::vector<std::uint8_t>& plain, std::vector<std::uint8_t>& stream) {
  std::size_t size = BrotliEncoderMaxCompressedSize(plain.size());
  if (size == 0) return false;
  stream.resize(size);
  if (!BrotliEncoderCompress(kQuality, kWindowBits, BROTLI_MODE_TEXT, plain.size(), plain.data(),
                             &size, stream.data())) {
    return false;
  }
  stream.resize(size);
  return true;
}

// Reads the stream back so that a faulty encoder or library mismatch fails the build, not a start.
bool round_trips(const std::vector<std::uint8_t>& plain, const std::vector<std::uint8_t>& stream) {
  std::vector<std::uint8_t> decoded(plain.size());
  std::size_t size = decoded.size();
  return BrotliDecoderDecompress(stream.size(), stream.data(), &size, decoded.data()) ==
             BROTLI_DECODER_RESULT_SUCCESS &&
         size == plain.size() && decoded == plain;
}

std::string generate(const std::vector<std::uint8_t>& stream, const std::string& source_name,
                     const std::string& header, const std::string& ns,
                     const std::string& function) {
  std::ostringstream out;
  out << "// Generated from " << source_name << " by compress_asset; do not edit.\n"
      << "#include \"" << header << "\"\n\n"
      << "namespace " << ns << " {\nnamespace {\n\n"
      << "constexpr std::uint8_t kStream[" << stream.size() << "] = {";
  for (std::size_t i = 0; i < stream.size(); ++i) {
    out << (i % 16 == 0 ? "\n    " : " ");
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02x,", static_cast<unsigned>(stream[i]));
    out << byte;
  }
  out << "\n};\n\n}  // namespace\n\n"
      << "std::span<const std::uint8_t> " << function << "() { return kStream; }\n\n"
      << "}  // namespace " << ns << "\n";
  return out.str();
}

std::string base_name(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <input> <output.cpp> <header> <namespace> <function>\n",
                 argc > 0 ? argv[0] : "compress_asset");
    return 2;
  }
  const char* input = argv[1];
  const char* output = argv[2];

  std::vector<std::uint8_t> plain;
  if (!read_file(input, plain)) {
    std::fprintf(stderr, "compress_asset: cannot read %s\n", input);
    return 1;
  }
  std::vector<std::uint8_t> stream;
  if (!compress(plain, stream) || !round_trips(plain, stream)) {
    std::fprintf(stderr, "compress_asset: compressing %s failed\n", input);
    return 1;
  }

  const std::string text = generate(stream, base_name(input), argv[3], argv[4], argv[5]);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "compress_asset: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
