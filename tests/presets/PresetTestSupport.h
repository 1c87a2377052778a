#pragma once

#include "engine/PluginState.h"
#include "support/DistinctiveState.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace PresetTestSupport
{
    // A new folder under the system's temporary folder, deleted with everything in it
    // (links are deleted, not followed). The preset and ui test programs run at once: a
    // name that is first looked for and then created may be taken by both, and the one
    // that ends first would delete the other's files. The folder is created under a name
    // that no other folder has.
    class TemporaryFolder
    {
    public:
        TemporaryFolder() : folder (createFolder()) {}

        ~TemporaryFolder() { folder.deleteRecursively (false); }

        juce::File operator/ (const char* relativePath) const { return folder.getChildFile (relativePath); }

        const juce::File folder;

    private:
        static juce::File createFolder()
        {
            auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("wobblecrank-presets-XXXXXX").getFullPathName().toStdString();

            if (mkdtemp (pattern.data()) == nullptr)
                throw std::runtime_error ("no temporary folder could be created from " + pattern);

            return juce::File (pattern);
        }
    };

    // HOME, and so the Documents folder that JUCE resolves, at the given folder while
    // the holder lives.
    class HomeAt
    {
    public:
        explicit HomeAt (const juce::File& folder)
        {
            if (const char* previous = std::getenv ("HOME"))
                previousHome = previous;

            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~HomeAt() { setenv ("HOME", previousHome.c_str(), 1); }

    private:
        std::string previousHome;
    };

    // HOME at a temporary folder while it lives, so the Documents folder (and with it the
    // presets root) is a throw-away one.
    class TemporaryHome
    {
    public:
        juce::File presetsRoot() const { return home / "Documents/Grelkmoor/Wobblecrank/presets"; }
        juce::File user() const        { return presetsRoot().getChildFile ("User"); }
        juce::File factory() const     { return presetsRoot().getChildFile ("Factory"); }

        TemporaryFolder home;

    private:
        HomeAt at { home.folder };
    };

    // No test of a program that registers it may reach the real Documents folder: HOME
    // points at a throw-away folder for the whole run, before anything resolves it.
    class ThrowAwayHome : public ::testing::Environment
    {
    public:
        void SetUp() override    { home = std::make_unique<TemporaryHome>(); }
        void TearDown() override { home.reset(); }

    private:
        std::unique_ptr<TemporaryHome> home;
    };

    // While it lives, writes past the given size fail as they would on a full disk
    // (permissions cannot be used: the tests may run as root).
    class FileSizeLimit
    {
    public:
        explicit FileSizeLimit (rlim_t bytes)
        {
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            getrlimit (RLIMIT_FSIZE, &previous);
            auto limited = previous;
            limited.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limited);
        }

        ~FileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

    private:
        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

    inline bool writeFile (const juce::File& file, const std::string& content)
    {
        file.getParentDirectory().createDirectory();

        // Given no bytes, juce::File deletes the file instead.
        if (content.empty())
            return file.deleteFile() && file.create().wasOk();

        return file.replaceWithData (content.data(), content.size());
    }

    inline std::string fileContent (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return std::string (static_cast<const char*> (data.getData()), data.getSize());
    }

    // The names in a folder (files and folders, hidden ones too), sorted.
    inline std::vector<std::string> fileNamesIn (const juce::File& folder)
    {
        std::vector<std::string> names;

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.push_back (file.getFileName().toStdString());

        std::sort (names.begin(), names.end());
        return names;
    }

    // The default preset document, byte for byte.
    extern const char* const defaultPresetText;

    // The file names of the factory archive's entries, in archive order.
    const std::vector<std::string>& factoryPresetFileNames();

    // Every entry of the embedded factory archive as it is packed: file name and text, in
    // archive order.
    std::vector<std::pair<std::string, std::string>> factoryArchiveEntries();
}
