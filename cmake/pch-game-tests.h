// The game tests' precompiled headers: the game's and the test framework.
#include "pch-game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
