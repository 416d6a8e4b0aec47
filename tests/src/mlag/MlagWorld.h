// The MLAG helper's world (helpers/MlagWorld.h) as a test fixture.
#pragma once

#include <gtest/gtest.h>

#include "src/mlag/helpers/MlagWorld.h"

namespace mlag {

using namespace KeldaL2;

class MlagWorld : public ::testing::Test, public MlagTest::World {};

}  // namespace mlag
