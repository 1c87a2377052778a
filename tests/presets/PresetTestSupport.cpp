/*
 * Supplies the fixed data the preset tests compare against: the exact text of the default preset,
 * the 41 factory preset file names, and the entries of the factory archive built into the binary,
 * read back as name and content pairs. It also registers a global GoogleTest environment while
 * static objects are being initialised, so that environment is in place before any test runs.
 */
#include "PresetTestSupport.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace PresetTestSupport
{
    // The exact bytes both default preset files must hold after an install. The comparison is byte
    // for byte, so any change to how the default is written has to be made here as well.
    const char* const defaultPresetText =
        R"({"Data":{"A1Param":50.0,"A2Param":50.0,"A3Param":50.0,"B1Param":50.0,"B2Param":50.0,"B3Param":50.0,)"
        R"("C1Param":50.0,"C2Param":50.0,"C3Param":50.0,"Cart0Band0Mode":0,"Cart0Band1Mode":0,"Cart0Band2Mode":0,)"
        R"("Cart1":16508643822084518195,"Cart1Band0Mode":0,"Cart1Band1Mode":0,"Cart1Band2Mode":0,"Cart2":0,)"
        R"("Cart2Band0Mode":0,"Cart2Band1Mode":0,"Cart2Band2Mode":0,"Cart3":0,"Feedback":-24.0,"Feedback Drive":0.0,)"
        R"("Feedback Time":1.0,"FilterPre":0,"FilterType":0,"Freq":20000.0,"HighBand1":2000.0,"HighBand2":2000.0,)"
        R"("HighBand3":2000.0,"Input Gain":7.152557373046875e-07,"Limiter":1,"LowBand1":151.0,"LowBand2":151.0,)"
        R"("LowBand3":151.0,"Mix":100.0,"Output Gain":3.5762786865234375e-07,"Signal Flow":0,"Signal Flow 2":0},)"
        R"("FileType":"PRESET","Plugin":"Wobblecrank"})";

    // Built once, by a lambda that initialises a function-local static, and then returned by
    // reference. The 41 names are given without extension and each gets ".gmipreset" added.
    // Callers that need another order must sort a copy.
    const std::vector<std::string>& factoryPresetFileNames()
    {
        static const std::vector<std::string> names = []
        {
            std::vector<std::string> result;

            for (const auto* name : { "$$-default-$$", "AAA Thick Juice", "ButterMyBeloved", "Cheap Radio", "Debt to the Hat Man",
                                      "Direct Message Transmission", "Dishonerable Erectile Discharge", "EngineFailure",
                                      "Fuzzalope", "GentleBiting", "Inside Out Centaur", "VoiceOfGod", "Wide Bit",
                                      "application denied", "ass to ass", "beyond hope", "clearly padding the list",
                                      "consciousness dysphoria", "dead ringer", "death to life", "destroy", "ear lava injection",
                                      "extinction level event", "fecal tactician", "food poisoning (not fetish)",
                                      "food poisoning fetish", "fried to death", "invite the violence", "legalize murder",
                                      "most dangerous game", "pass out time", "peace and quiet", "recreational brain surgery",
                                      "serpent of the beam", "to gently caress", "took too much", "undata scramble",
                                      "unstable corrosive", "valid crash-out", "void patrol", "world as we know it" })
                result.push_back (std::string (name) + ".gmipreset");

            return result;
        }();

        return names;
    }

    std::vector<std::pair<std::string, std::string>> factoryArchiveEntries()
    {
        std::vector<std::pair<std::string, std::string>> entries;
        // Reads the archive built into the binary where it lies, without copying its bytes.
        // Entries come back in archive order as file name and whole content; archiveContents turns
        // them into a map so comparisons ignore that order.
        juce::MemoryInputStream data (BinaryData::factory_presets_zip, (size_t) BinaryData::factory_presets_zipSize, false);
        juce::ZipFile archive (data);

        for (int i = 0; i < archive.getNumEntries(); ++i)
        {
            std::unique_ptr<juce::InputStream> entry (archive.createStreamForEntry (i));
            juce::MemoryBlock bytes;
            entry->readIntoMemoryBlock (bytes);
            entries.emplace_back (archive.getEntry (i)->filename.toStdString(), bytes.toString().toStdString());
        }

        return entries;
    }
}

namespace
{
    // GoogleTest takes ownership of the environment and calls its SetUp before the first test and
    // its TearDown after the last. The pointer is kept only so that this call runs.
    [[maybe_unused]] auto* const throwAwayHome = ::testing::AddGlobalTestEnvironment (new PresetTestSupport::ThrowAwayHome());
}
