#pragma once
// The services in a test sandbox (their own settings folder, fresh services, the emulated device
// at its default), with the bundle pointed at a folder of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "tests/support/TestSandbox.h"

class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override { platform::Bundle::setResourcePath(bundle.path()); }
    // A tiny picture in the bundle; its pixel width tells which file was loaded.
    void addImage(const std::string& fileName, int pixelWidth) const {
        ASSERT_TRUE(platform::Image::create(pixelWidth, 1)->savePNG(bundle.file(fileName)));
    }

    TestSandbox sandbox;
    Folder config = sandbox.config();
    Folder bundle = sandbox.folder("bundle");
};
