#pragma once
// Points the settings folder and the bundle at temporary folders, so tests never touch the
// user's real files, and puts the emulated device back to its default afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "tests/services/TempFolder.h"

class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        platform::UserDefaults::resetAll();
        platform::Bundle::setResourcePath(bundle.path());
        platform::Device::reset();
    }
    void TearDown() override {
        platform::UserDefaults::resetAll();
        platform::Bundle::setResourcePath("");
        platform::Device::reset();
    }
    // A tiny picture in the bundle; its pixel width tells which file was loaded.
    void addImage(const std::string& fileName, int pixelWidth) const {
        ASSERT_TRUE(platform::Image::create(pixelWidth, 1)->savePNG(bundle.file(fileName)));
    }

    TempFolder config;
    TempFolder bundle;
};
