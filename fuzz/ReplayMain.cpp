// Runs a harness without the fuzzing engine: every file of the folders (or
// the files) named on the command line goes through LLVMFuzzerTestOneInput
// once, in name order. A fault aborts the process after the name of the file
// that caused it has been printed.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *rData, size_t rSize);

namespace fs = std::filesystem;

namespace {
std::vector<uint8_t> ReadAll(const fs::path &rPath) {
  std::ifstream in(rPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER|FILE...\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg(argv[i]);
    std::error_code error;
    if (fs::is_regular_file(arg, error)) {
      inputs.push_back(arg);
    } else if (fs::is_directory(arg, error)) {
      for (const fs::directory_entry &entry : fs::directory_iterator(arg))
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
          inputs.push_back(entry.path());
    } else {
      // A folder that went missing would otherwise pass with nothing run.
      std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
      return 2;
    }
  }
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path &input : inputs) {
    std::printf("replay %s\n", input.c_str());
    std::fflush(stdout);
    const std::vector<uint8_t> bytes = ReadAll(input);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
