// The documents hold the tables tarno-outputs prints: the outputs of every
// class as the flow model gives them, and the case-wide variables. A change of
// the catalogue, the flow model or the built-in tables that the documents do
// not follow fails here, with the command that brings them up to date.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct tool_run {
  int status = -1;
  std::string out;
};

tool_run run_tool(const std::string& arguments) {
  const std::string command = std::string(TARNO_TOOLS_DIR) + "tarno-outputs " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  tool_run run;
  if (pipe == nullptr) {
    return run;
  }
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    run.out.append(buffer, n);
  }
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The text between a section's two marker lines, without the blank line after
// the first and before the second; "<no block>" when the document lacks them.
std::string block_of(const std::string& document, const std::string& section) {
  std::ifstream in(std::string(TARNO_SOURCE_DIR) + document, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::string begin = "<!-- tarno-outputs " + section + " -->\n\n";
  const std::string end = "\n<!-- end tarno-outputs " + section + " -->\n";
  const std::size_t from = text.find(begin);
  const std::size_t to = from == std::string::npos ? from : text.find(end, from);
  if (to == std::string::npos) {
    return "<no block>";
  }
  return text.substr(from + begin.size(), to - from - begin.size());
}

struct documented {
  const char* document;
  const char* section;
  const char* must_name;  // a line the printed table must hold
};

TEST(DocumentedOutputs, EachDocumentHoldsTheTableTheToolPrints) {
  const documented tables[] = {
      {"docs/catalogue.md", "classes", "#### `CONDUIT` Rectangular conduit (prefix RC, a pipe)"},
      {"docs/scripting.md", "case-wide", "| 4 | \"Time step\" | real | time | yes |"},
  };
  for (const documented& d : tables) {
    SCOPED_TRACE(d.document);
    const tool_run printed = run_tool(std::string(TARNO_BIN_DIR) + " " + d.section);
    ASSERT_EQ(printed.status, 0);
    EXPECT_NE(printed.out.find(d.must_name), std::string::npos) << printed.out;
    EXPECT_EQ(block_of(d.document, d.section), printed.out)
        << "bring the document up to date with: tarno-outputs BIN_DIR " << d.section << " --into "
        << d.document;
  }
}

TEST(DocumentedOutputs, TheToolRefusesWhatItCannotDo) {
  EXPECT_EQ(run_tool("2>/dev/null").status, 2);
  EXPECT_EQ(run_tool(std::string(TARNO_BIN_DIR) + " rows 2>/dev/null").status, 2);
  EXPECT_EQ(run_tool("/nonexistent classes 2>/dev/null").status, 1);
  EXPECT_EQ(
      run_tool(std::string(TARNO_BIN_DIR) + " classes --into /nonexistent 2>/dev/null").status, 1);
}

}  // namespace
