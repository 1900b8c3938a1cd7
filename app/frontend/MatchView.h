#pragma once
// What a match shows from above, read from the world once a frame: every fighter as a figure
// facing its aim in its team's colour, bullets, beams, items in the hand and in flight, pickups,
// coins and the bursts of effects that have no collider. The front end draws the marks over the
// map's ground and walls; the colliders of what a mark stands for are not drawn as outlines.
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace frontend {

// How an effect's particles look, by what its template makes.
enum class EffectLook {
    Plain,       // a pale puff
    Blood,       // red drops thrown up and falling
    Puddle,      // a dark red pool spreading on the ground
    Explosion,   // a bright core, fire thrown out, smoke rising after
    Muzzle,      // a short bright flash out of the barrel
    Heal,        // green motes rising around the body
    Shield,      // a cyan ring turning about the body
    PowerUp,     // gold sparks spiralling up
    Sparkle,     // white-gold twinkles (items shown or picked up)
    ShowUp,      // a pale column rising where a fighter appears
    Dust,        // brown dust and chunks in a ring on the ground (smashes, rocks)
    Flame,       // fire spat forward in a widening cone
    Trail,       // a rocket's exhaust: fire at its tail, smoke left behind
    Magic,       // a green ring on the ground with motes rising (a healer's spell)
    Confetti,    // many-coloured flakes falling (celebrations, purchases, upgrades)
};

struct MatchMark {
    enum class Kind { Fighter, Zombie, Bullet, Beam, Item, Pickup, Coin, Burst };
    Kind kind = Kind::Burst;
    engine::Vec3 at{0, 0, 0};      // where it is; the height above the ground lifts it on screen
    engine::Vec3 to{0, 0, 0};      // a beam's far end
    engine::Vec2 facing{0, 1};     // a fighter's aim on the ground (x, z), unit length
    float radius = 0.5f;           // in map units
    float phase = 0;               // a burst's part of its life, 0 to 1
    EffectLook look = EffectLook::Plain;  // a burst's
    engine::Color colour{1, 1, 1, 1};
    std::string picture;           // a pickup's icon file; empty: none
    // Fighters: the head element (name, health bar, emoji, alerts) drawn over the figure, and
    // what rings it shows.
    const engine::GameObject* head = nullptr;
    const engine::GameObject* object = nullptr;  // what the mark stands for, when it is one object
    bool own = false;
    bool dead = false;  // fighters and zombies
    bool shielded = false;
    bool poweredUp = false;
};

struct MatchScene {
    std::vector<MatchMark> marks;  // back to front: pickups and coins, fighters, then what flies
    // The objects the marks stand for: their colliders are not drawn as outlines.
    std::vector<const engine::GameObject*> drawn;
    bool Empty() const { return marks.empty(); }
    // Whether `go` or one of its parents is an object a mark stands for.
    bool Covers(const engine::GameObject& go) const;
};

// How tall the stand-in figures of fighters and zombies without a model are, in map units.
constexpr float kFighterMarkHeight = 1.8f;
constexpr float kZombieMarkHeight = 1.6f;

// The colour of a team's figures: team 1 blue, 2 orange, then six more; no team is grey.
engine::Color TeamColour(int team);
// The colour of a zombie kind's figure.
engine::Color ZombieColour(const std::string& kind);

// The look of an effect template (or its copy) by name: what a name does not say looks Plain.
EffectLook LookOfEffect(const std::string& name);

// The marks of the world's match; none outside a match (no fighter, bullet or pickup in it).
void ReadMatch(engine::World& world, MatchScene& out);

}  // namespace frontend

namespace frontend {

// ---- the keys and the mouse in a match: they act on the own fighter, as the match screen's
// buttons do ----

// The own fighter's place and aim; false outside a match or while it is not there.
bool OwnFighter(engine::World& world, engine::Vec3& at, engine::Vec2& facing);
// Uses the item in `slot` (0 first) of the own fighter's match items, when it has one left:
// one is spent and the fighter heals, shields, pulls coins, throws the bomb at `target` or sends
// a rocket at the nearest enemy. False when nothing was used.
bool UseItemSlot(engine::World& world, int slot, const engine::Vec3& target);
// The power-up, once the own fighter's energy is full; false when refused.
bool PowerUpOwnFighter(engine::World& world);
// Space: the match screen's power-up button, when it is lit.
bool PressPowerUpButton(engine::World& world);
// The number keys: the item bar's button `slot` (0 first) pressed (`down`) or released with the
// pointer at `screen`, as a finger would; a bomb or rocket aims at the ground under the pointer
// while the key is held. False when the bar has no such button.
bool PressItemButton(engine::World& world, int slot, const engine::Vec2& screen, bool down);
// The pointer moved while a number key is held: the aim follows it.
void DragItemButton(engine::World& world, int slot, const engine::Vec2& screen);
// Escape in a match: the settings button, while no dialog is open; false otherwise.
bool PressSettingsButton(engine::World& world);

}  // namespace frontend
