/*
 * Runs each listed script once with --help, as a child process in an empty working directory, and
 * judges it by its exit status, the text it logged and what it left in that directory. The table
 * at the end supplies one WriterCase per script, and the single parameterized test turns that row
 * into a shell command. Nothing is shared between rows: the row's name goes into the folder name,
 * so each case has its own log and working directory.
 */
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <sys/wait.h>

// The fixture writers under tools/, and the modules they import, answer
// --help as the other tools do: their opening text on standard output and
// exit code 0, before they read an argument or write a file (a writer that
// took "--help" for its output folder would make one by that name).
namespace {

// One row of the table. The pointers are not owned, so they must outlive the test run, as the
// string literals in the table do.
struct WriterCase {
    // Serves three times: as the end of the test's name, in the folder's name and as the printed
    // value. It must therefore be unique in the table and hold only letters, digits or
    // underscores, which GoogleTest requires of a parameter name.
    const char* name;
    const char* script;  // below the checkout
    const char* shown;   // the first words of its help
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WriterCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

class FixtureWriter : public ::testing::TestWithParam<WriterCase> {};

}  // namespace

TEST_P(FixtureWriter, AnswersHelpAndWritesNothing) {
    const WriterCase& c = GetParam();
    const std::string dir = talvotest::freshFolder(std::string("writer-help-") + c.name);
    // The command changes directory before it starts the script, so a path relative to the
    // checkout would no longer resolve there.
    const std::string script = std::string(TALVO_SOURCE_DIR) + "/" + c.script;
    const std::string file = std::filesystem::path(c.script).filename().string();
    // Picks the interpreter by suffix: make-plists.sh runs under bash, while make-images.py and
    // the suffixless pvr-writer go to Python. The size test comes first because size() - 3 would
    // wrap round for a shorter name.
    const bool shell = file.size() > 3 && file.compare(file.size() - 3, 3, ".sh") == 0;
    // The steps are joined with &&, so if the directory can't be made or entered the script does
    // not run and the exit status is not 0. The paths are quoted for the shell.
    const std::string command = "mkdir -p " + talvotest::shellQuoted(dir + "/cwd") + " && cd " +
                                talvotest::shellQuoted(dir + "/cwd") + " && " + (shell ? "bash " : "/usr/bin/python3 ") +
                                talvotest::shellQuoted(script) + " --help";
    // The log lies beside cwd and not in it, otherwise the emptiness check below would count it as
    // a file the script wrote.
    const talvotest::Run r = talvotest::runProgram(command, dir + "/log.txt");
    // WEXITSTATUS means something only after a normal exit, so the message shows -1 for a script
    // ended by a signal. These are EXPECT checks, so one failure still lets the others report.
    EXPECT_TRUE(r.exitedWith(0)) << command << "\n"
                                 << r.log << "exit status " << (WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1);
    // rfind with position 0 can match only at the start, so this is a prefix test: a warning or
    // blank line logged ahead of the help fails it.
    EXPECT_EQ(r.log.rfind(c.shown, 0), 0u) << command << "\n" << r.log;
    EXPECT_EQ(r.log.find("Traceback"), std::string::npos) << command << "\n" << r.log;
    // A relative output path lands in cwd, so a script that took --help for a folder would leave
    // cwd/--help and fail here. is_empty throws if cwd does not exist, which GoogleTest also
    // reports as a failure.
    EXPECT_TRUE(std::filesystem::is_empty(dir + "/cwd")) << command << "\n" << r.log;
}

// A script is covered only once it has a row here, and rewording the start of its help means
// changing its row too. The last argument names the cases, giving for example
// Tools/FixtureWriter.AnswersHelpAndWritesNothing/WhiteImage, which a test filter can select.
INSTANTIATE_TEST_SUITE_P(
    Tools, FixtureWriter,
    ::testing::Values(
        WriterCase{"ActionImages", "tools/fixtures/actions/make-images.py", "Writes the pictures of the actions demo"},
        WriterCase{"AudioFixtures", "tools/fixtures/audio/make-fixtures.sh", "Makes the audio tests' fixtures"},
        WriterCase{"AudioWavs", "tools/fixtures/audio/make_wavs.py", "Writes the audio tests' WAV fixtures"},
        WriterCase{"CopyFixtures", "tools/fixtures/copy-fixtures.sh", "Copies fixtures that one suite borrows"},
        WriterCase{"CheckFixtures", "tools/fixtures/check-fixtures", "Reruns a fixture generator"},
        WriterCase{"SheetImages", "tools/fixtures/effects/make-sheet-images.py", "Writes the contact sheet's pictures"},
        WriterCase{"WhiteImage", "tools/fixtures/effects/make-white.py", "Writes white.png"},
        WriterCase{"FoundationPlists", "tools/fixtures/foundation/make-plists.sh", "Makes the property-list fixtures"},
        WriterCase{"AbcSeed", "tools/fixtures/fuzz/make-abc-seed.py", "Writes sample.abc"},
        WriterCase{"CatalogueSeeds", "tools/fixtures/fuzz/make-catalogue-seeds.py", "Writes the seeds of the catalogue"},
        WriterCase{"TwoPng", "tools/fixtures/lua/make-two-png.py", "Writes two.png"},
        WriterCase{"EncryptedConfiguration", "tools/fixtures/packages/make-encrypted.sh",
                   "Makes the encrypted configuration of package 4525"},
        WriterCase{"PackageImages", "tools/fixtures/packages/make-images.py", "Makes the packages' pictures"},
        WriterCase{"PngWriter", "tools/fixtures/pngwrite.py", "The fixture generators' PNG writer"},
        WriterCase{"PackageSounds", "tools/fixtures/packages/make-sounds.py", "Writes the sounds of the audio test"},
        WriterCase{"ParticleDefinitions", "tools/fixtures/particles/make_definitions.py",
                   "Writes the particle definition fixtures"},
        WriterCase{"AesFixtures", "tools/fixtures/resources/make-aes.sh", "Makes the encrypted configuration fixtures"},
        WriterCase{"HostileFiles", "tools/fixtures/resources/make-hostile.py", "Writes the hostile images"},
        WriterCase{"ResourceImages", "tools/fixtures/resources/make-images.sh", "Real images from Debian packages"},
        WriterCase{"ResourcePlists", "tools/fixtures/resources/make-plists.py", "Property-list fixtures written"},
        WriterCase{"PvrFixtures", "tools/fixtures/resources/make-pvr.sh", "PVR fixtures from tools/pvr-writer"},
        WriterCase{"ZipFixtures", "tools/fixtures/resources/make-zips.py", "Zip fixtures written"},
        WriterCase{"CameraPictures", "tools/fixtures/sdk/make-camera.sh", "Makes the camera's test pictures"},
        WriterCase{"PvrWriter", "tools/pvr-writer/pvr-writer", "Writes PowerVR texture files"},
        WriterCase{"AppResources", "tools/resources/make-app-resources.py", "Makes the application bundle's images"},
        WriterCase{"WallpaperResources", "tools/resources/make-wallpaper-resources.py",
                   "Writes the fireworks wallpaper's two images"},
        WriterCase{"SceneFixtures", "tools/scene-writer/make_fixtures.py", "Writes the scene-file fixtures"},
        WriterCase{"SceneWriter", "tools/scene-writer/scenewriter.py", "Writes binary scene files"},
        WriterCase{"BitmapFont", "tools/sprite-fixtures/make-bmfont.py", "Writes a bitmap font"},
        WriterCase{"CharacterMap", "tools/sprite-fixtures/make-charmap.py", "Writes the character-map fixture"},
        WriterCase{"FpsDigits", "tools/sprite-fixtures/make-fps-digits.py", "Draws the statistics digits image"},
        WriterCase{"SheetSources", "tools/sprite-fixtures/make-sheet-sources.py", "Writes the loose pictures"},
        WriterCase{"SpriteSheet", "tools/sprite-fixtures/make-sheet.sh", "Packs tests/sprites/data/sheet-src"},
        WriterCase{"AdpcmMovie", "tools/swf-writer/adpcm_flv_to_swf.py", "Wraps the ADPCM audio packets"},
        WriterCase{"AdpcmFixture", "tools/swf-writer/make_adpcm_fixture.sh", "The ADPCM agreement fixture"},
        WriterCase{"DemoPackage", "tools/swf-writer/make_demo_package.py", "Writes the movie of the SWF demo package"},
        WriterCase{"ExternalMovies", "tools/swf-writer/make_external_fixtures.sh", "The reader's acceptance movies"},
        WriterCase{"ReaderFixtures", "tools/swf-writer/make_reader_fixtures.py", "Writes the movie reader's fixtures"},
        WriterCase{"ShapeFixtures", "tools/swf-writer/make_shape_fixtures.py", "Writes the content fixtures"},
        WriterCase{"ShapeWriter", "tools/swf-writer/shapewriter.py", "Builders for the content tags"},
        WriterCase{"SwfWriter", "tools/swf-writer/swfwriter.py", "SWF writer for the player's reader fixtures"},
        WriterCase{"RuntimeImages", "tools/swf-writer/runtime_images.py", "Image files that the runtime's loading"},
        WriterCase{"Usage", "tools/fixtures/usage.py", "The fixture writers' answer to --help"}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });
