// A stand-in for the outside PDF to Word converter. It answers by the base
// name of its source (first argument): "crash" dies of SIGSEGV, "sleep"
// sleeps a minute, "abc" prints "abc", "fail" exits with 3, "code<N>" prints
// N; any other writes the output file (last argument) and prints 1.
// With PDFTOWORD_STUB_LOG set, it writes its arguments (each ended by NUL),
// its standard input and its own /proc/self/cmdline to that path plus
// ".args", ".stdin" and ".cmdline", before it answers.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

void Save(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Slurp(std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), {}); }

}  // namespace

int main(int argc, char** argv) {
  const std::string input = Slurp(std::cin);
  if (const char* log = std::getenv("PDFTOWORD_STUB_LOG")) {
    std::string args;
    for (int i = 1; i < argc; ++i) args += std::string(argv[i]) + '\0';
    Save(std::string(log) + ".args", args);
    Save(std::string(log) + ".stdin", input);
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    Save(std::string(log) + ".cmdline", Slurp(cmdline));
  }
  if (argc != 8) return 2;
  std::string name = argv[1];
  name = name.substr(name.rfind('/') + 1);
  name = name.substr(0, name.rfind('.'));
  if (name == "crash") std::raise(SIGSEGV);
  if (name == "sleep") sleep(60);
  if (name == "abc") {
    std::cout << "abc\n";
    return 0;
  }
  if (name == "fail") return 3;
  if (name.rfind("code", 0) == 0) {
    std::cout << name.substr(4) << "\n";
    return 0;
  }
  Save(argv[7], "{\\rtf1 stub}");
  std::cout << "1\n";
  return 0;
}
