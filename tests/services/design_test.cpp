/*
 * Checks how Design maps a key to a skin's entry and image, with the skin picked by the
 * design-mode index stored in user defaults. The fixture's addImage registers image files, and
 * each check reads back a pixel width equal to the number given there to tell which file was
 * loaded. The three skin tables prefix image names with nothing, "skin1_" or "skin2_". Indices
 * outside 0 to 2, or no stored index, give the Classic table, and on the phone-6 device profile an
 * "-i6" variant of a skin image is taken.
 */
#include "services/Design.h"

#include "services/DefaultsKeys.h"
#include "services/Settings.h"
#include "tests/services/ServicesFixture.h"

class DesignTest : public ServicesFixture {
protected:
    // Synchronizing right after writing lets the very next Design call see the new index.
    void storeDesignMode(int64_t mode) {
        auto defaults = platform::UserDefaults::standard();
        defaults->setInteger(mode, defaults_keys::kDesignMode);
        defaults->synchronize();
    }
};

TEST_F(DesignTest, TheStoredIndexPicksTheSkinFromTheFirstCall) {
    addImage("wKnight.png", 1);
    addImage("skin1_wKnight.png", 2);
    addImage("skin2_wKnight.png", 3);
    addImage("OldPaper.png", 4);

    struct Case {
        std::optional<int64_t> mode;
        const char* skinName;
        int knight;
    };
    // The loop stores a new index before each row and reads at once, so Design must look at the
    // stored index on every call rather than keep the skin from an earlier call.
    const Case cases[] = {
        {std::nullopt, "Classic", 1}, {0, "Classic", 1}, {1, "Christmas", 2}, {2, "Flat", 3},
        {3, "Classic", 1},            {-1, "Classic", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skinName);
        if (c.mode) {
            storeDesignMode(*c.mode);
        } else {
            platform::UserDefaults::standard()->removeObjectForKey(defaults_keys::kDesignMode);
        }
        EXPECT_EQ(Design::designObject("SkinName"), c.skinName);
        ASSERT_NE(Design::designImage("wKnight"), nullptr);
        EXPECT_EQ(Design::designImage("wKnight")->pixelWidth(), c.knight);
        // A key no skin holds is its own image name in every skin.
        EXPECT_EQ(Design::designObject("OldPaper"), std::nullopt);
        ASSERT_NE(Design::designImage("OldPaper"), nullptr);
        EXPECT_EQ(Design::designImage("OldPaper")->pixelWidth(), 4);
    }
}

TEST_F(DesignTest, TableHoldsThreeSkinsOfSeventeenImageKeys) {
    EXPECT_EQ(Design::designCount(), 3);
    const char* prefixes[] = {"", "skin1_", "skin2_"};
    for (int64_t i = 0; i < Design::designCount(); ++i) {
        const auto& skin = Design::design(i);
        EXPECT_EQ(skin.size(), 18u);  // "SkinName" and the 17 image keys
        EXPECT_EQ(skin.at("bPawn"), std::string(prefixes[i]) + "bPawn");
        EXPECT_EQ(skin.at("DesignDemoImage"), std::string(prefixes[i]) + "DesignDemoImage");
        EXPECT_EQ(skin.at("WhiteCheckerQueen"), std::string(prefixes[i]) + "WhiteCheckerQueen");
    }
    // An index past the last skin, or a negative one, returns the Classic table instead of
    // failing.
    EXPECT_EQ(Design::design(3).at("SkinName"), "Classic");
    EXPECT_EQ(Design::design(-1).at("SkinName"), "Classic");
}

TEST_F(DesignTest, SkinImagesTakeThePhoneSixVariant) {
    addImage("skin2_bQueen.png", 1);
    addImage("skin2_bQueen-i6.png", 2);
    storeDesignMode(2);
    // On phone-6 the "-i6" file (width 2) is chosen; on phone-plus the plain "skin2_" file (width
    // 1) is used, from the same stored index 2.
    platform::Device::applyProfile("phone-6");
    EXPECT_EQ(Design::designImage("bQueen")->pixelWidth(), 2);
    platform::Device::applyProfile("phone-plus");
    EXPECT_EQ(Design::designImage("bQueen")->pixelWidth(), 1);
}
