// marrowen-data save dump: a body's header, variables, resume block and game data as text, and
// damaged bodies reported with a failing exit code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "save/format/save_body.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/tree/packed_writer.h"
#include "vlib/files/zf_container.h"

namespace {

namespace save = velkor::save;
using ::testing::HasSubstr;

// Write builds a save file as a compressed container around a serialised body, and Dump runs the
// tool on a file of that name. A test can damage the body between SampleBody and Write, so the
// container stays whole and the fault lies in the body alone.
class SaveTool : public ::testing::Test {
 protected:
  void Write(const std::string& name, const save::SaveBody& body) const {
    const std::vector<uint8_t> raw = save::SerialiseSaveBody(body);
    uint32_t size = 0;
    void* block = ByteToZip(raw.data(), raw.size(), -1, &size);
    // The string copies the block with its explicit size, since compressed bytes can contain
    // zeros, and it has to do so before the block is freed.
    folder_.write(name, std::string(static_cast<char*>(block), size));
    std::free(block);
  }
  test_support::ProgramRun Dump(const std::string& name) const {
    return test_support::RunDataTool({"save", "dump", (folder_.path() / name).string()}, folder_.path());
  }
  test_support::TempFolder folder_;
};

// Each part set here has a counterpart among the lines the dump test looks for, so a changed value
// needs its expected line changed too.
save::SaveBody SampleBody() {
  save::SaveBody body;
  body.header.filled = 1;
  body.header.ProductVer = 0x01000001;
  save::CopyTextField(body.header.caption, 64, "夕暮れの部屋");
  save::CopyTextField(body.header.filename, 32, "scene01");
  save::CopyTextField(body.header.label, 32, "top");
  // The byte at offset 8 begins the chunk's length, 22, which counts the whole array: 12 bytes up
  // to and including the length, two for the name N with its zero, then the values 7 and 1, four
  // bytes each.
  const uint8_t chunk[] = {'S', 'C', 'R', ' ', 1, 0, 0, 0, 22, 0, 0, 0, 'N', 0, 7, 0, 0, 0, 1, 0, 0, 0};
  body.data.assign(chunk, chunk + sizeof chunk);
  // The game data tree is appended to the same buffer behind the chunk, so it starts at offset 22,
  // where the chunk's length says the chunk ends.
  velkor::tree_object_writer_t root;
  root.put_string("result");
  root.write_int(5);
  root.finish_append(body.data);
  // Three pages and one answer, the pair 1 and 20, which the dump prints as "3 pages, 1 answers"
  // and "  1 20".
  body.resume = save::BuildResumeArea({3, {{1, 20}}});
  return body;
}

TEST_F(SaveTool, DumpPrintsEveryPartOfTheBody) {
  Write("save001.dat", SampleBody());
  const test_support::ProgramRun run = Dump("save001.dat");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const char* caption = "caption     : \xe5\xa4\x95\xe6\x9a\xae\xe3\x82\x8c\xe3\x81\xae\xe9\x83\xa8\xe5\xb1\x8b\n";  // UTF-8
  for (const char* line : {"version     : 5\n", "ProductVer  : 1.0.1\n", caption,
                           "filename    : scene01\n", "variables   : 1\n", "  N = 7 (high 1)\n",
                           "game data   : {\"result\":5}\n", "resume      : 3 pages, 1 answers\n", "  1 20\n"}) {
    EXPECT_THAT(run.out, HasSubstr(line));
  }
}

TEST_F(SaveTool, DamagedBodiesFailWithAReason) {
  save::SaveBody body = SampleBody();
  // This replaces the low byte of the length 22 at offset 8.
  body.data[8] = 200;  // the chunk claims more than the data holds
  Write("chunk.dat", body);
  // A fresh body undoes the damage to the chunk, so the resume block is the one damaged part of
  // the second file.
  body = SampleBody();
  body.resume[8] = 9;  // nine answers in eight bytes
  Write("resume.dat", body);
  // Written directly and not through Write, so the bytes are no container and the dump fails
  // before it has a body to look at.
  folder_.write("plain.dat", "not a save");
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {{"chunk.dat", "script-variable chunk is damaged"},
               {"resume.dat", "resume block is damaged"},
               {"plain.dat", "is not a ZF container"}};
  for (const auto& c : cases) {
    const test_support::ProgramRun run = Dump(c.file);
    EXPECT_EQ(run.exit_code, 1) << c.file;
    EXPECT_THAT(run.err, HasSubstr(c.reason)) << c.file;
  }
}

}  // namespace
