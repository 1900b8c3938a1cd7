// The headers most sources read, parsed once per target when VEXMORA_PCH is on.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/ui/Ui.h"
