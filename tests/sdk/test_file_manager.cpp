/*
 * Checks what the file manager says of real entries on disk: a file, a folder, a good link, a
 * dangling link and paths that name nothing. The test builds them in a scratch folder, then asks
 * both existence calls about each path.
 */
#include "Foundation/NSFileManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

// Existence tests as the engine's file lookup makes them.
TEST(NSFileManager, ExistenceOfFilesFoldersAndLinks) {
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    const std::string dir = std::string(tmp ? tmp : "/tmp") + "/sdk-file-manager";
    // The folder is removed first because symlink fails on a name that already exists, as after an
    // earlier run.
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/folder'").c_str()), 0);
    std::ofstream(dir + "/file.png") << "x";
    ASSERT_EQ(symlink((dir + "/file.png").c_str(), (dir + "/link.png").c_str()), 0);
    // Making a link to a missing target succeeds; existence is judged by the target, so this one
    // counts as absent.
    ASSERT_EQ(symlink((dir + "/gone.png").c_str(), (dir + "/dangling.png").c_str()), 0);

    struct Case {
        std::string path;
        bool exists;
        bool directory;
    };
    const Case cases[] = {
        {dir + "/file.png", true, false},   {dir + "/folder", true, true},
        {dir + "/folder/", true, true},     {dir + "/link.png", true, false},
        {dir + "/dangling.png", false, false}, {dir + "/missing.png", false, false},
        {"", false, false},
    };
    NSFileManager* manager = NSFileManager::defaultManager();
    EXPECT_EQ(manager, NSFileManager::defaultManager());
    for (const Case& c : cases) {
        // Starts as the opposite of the answer, so the check fails if the call leaves it
        // unwritten, also for paths that do not exist.
        bool isDirectory = !c.directory;
        EXPECT_EQ(c.exists, manager->fileExistsAtPath(c.path)) << c.path;
        EXPECT_EQ(c.exists, manager->fileExistsAtPathIsDirectory(c.path, &isDirectory)) << c.path;
        EXPECT_EQ(c.directory, isDirectory) << c.path;
    }
}
