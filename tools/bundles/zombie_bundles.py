#!/usr/bin/env python3
"""Writes the shipped bundles "JSON" (the zombie level table) and "Zombie" (the zombie kinds'
templates) and their digests in content/titledata/AssetBundles_New.json. Run it after changing
the tables below: python3 tools/bundles/zombie_bundles.py"""
import hashlib
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
CONTENT = ROOT / "content"
VERSION = 1

# Each kind's body: kinds with no behaviour of their own stand on the base zombie.
KINDS = {"Zombie_01": "ZombieBase", "Zombie_02": "ZombieBase", "Zombie_03": "ZombieKnife", "Zombie_06": "ZombieBase",
         "Zombie_07": "ZombieBase", "Zombie_08": "ZombieBomber", "Zombie_09": "ZombieJumper", "Zombie_10": "ZombieFlame",
         "Zombie_11": "ZombieBase", "Zombie_12": "ZombieBase", "Zombie_13": "ZombieArcher",
         "Zombie_04": "ZombieRoller", "Zombie_05": "ZombieRockBoss", "Zombie_14": "ZombieHealer", "Zombie_15": "ZombieNecromancer"}


def seq(time, kind, level, amount):
    return {"Time": float(time), "ZombieID": kind, "ZombieLevel": level, "Amount": amount}


def bonus(gold, gem):
    rows = [{"RewardID": "Gold", "RatePick": 70.0, "Quantity": gold},
            {"RewardID": "Gem", "RatePick": 30.0, "Quantity": gem}]
    return {"TotalRewards": 5, "MaxRewardCanPick": 1,
            "RandomPickRewards": {"NumberOfRewards": [1], "ListRewardDetail": rows},
            "RandomRemainingRewards": {"NumberOfRewards": [4], "ListRewardDetail": rows}}


def difficulty(unlock, limit, solo, team, level, scale, reward, extra):
    waves = [
        {"ListSequence": [seq(0, "Zombie_01", level, 3 * scale)]},
        {"ListSequence": [seq(0, "Zombie_01", level, 3 * scale), seq(10, "Zombie_02", level, 2 * scale)]},
        {"ListSequence": [seq(0, "Zombie_02", level + 1, 3 * scale), seq(15, "Zombie_06", level + 1, 1)]},
    ]
    # The level's own kinds join the waves: (wave, time, kind, amount).
    for wave, time, kind, amount in extra:
        waves[wave]["ListSequence"].append(seq(time, kind, level + (1 if wave == 2 else 0), amount))
    return {"UnlockAtLevel": unlock, "LimitTime": limit, "EnergyRequireForSOLO": solo,
            "EnergyRequireForTeam": team, "ListZombieWave": waves, "bonusRewardsWhenComplete": reward}


def level(level_id, name, map_id, base_unlock, base_level, extra):
    return {"LevelID": level_id, "LevelName": name, "MapID": map_id, "ListDetailData": [
        difficulty(base_unlock, 300, 10, 15, base_level, 1, bonus([100, 200], [5, 10]), extra),
        difficulty(base_unlock + 4, 300, 12, 18, base_level + 4, 2, bonus([200, 400], [10, 20]), extra),
        difficulty(base_unlock + 9, 360, 15, 20, base_level + 9, 3, bonus([400, 800], [20, 40]), extra),
    ]}


# A necromancer's minions can only rise in a level that names their kinds.
MINIONS = [(2, 25, "Zombie_11", 1), (2, 25, "Zombie_12", 1), (2, 25, "Zombie_13", 1)]


TABLE = {"PlayerRespawnTime": 10, "ItemSpawnTimes": [5, 10], "MaxPlayersInTeam": 5, "ListLevelData": [
    level("Zombie_Level_Forest", "The Demon Forest", "Zombie_Map_Forest", 1, 1,
          [(1, 20, "Zombie_03", 1), (2, 20, "Zombie_07", 2), (2, 30, "Zombie_08", 1)]),
    level("Zombie_Level_City", "The Fallen City", "Zombie_Map_City", 5, 5,
          [(1, 15, "Zombie_04", 1), (1, 25, "Zombie_13", 1), (2, 20, "Zombie_09", 1), (2, 30, "Zombie_10", 1)]),
    level("Zombie_Level_Desert", "The Burning Desert", "Zombie_Map_Desert", 10, 10,
          [(1, 20, "Zombie_14", 1), (2, 20, "Zombie_15", 1)] + MINIONS + [(2, 40, "Zombie_05", 1)]),
]}


def write(name, payload):
    body = json.dumps(payload, separators=(",", ":"), ensure_ascii=False).encode()
    digest = hashlib.sha256(body).hexdigest()
    head = json.dumps({"name": name, "version": VERSION, "type": "Asset", "sha256": digest}, separators=(",", ":"))
    data = b"VEXBUNDLE 1\n" + head.encode() + b"\n" + body
    (CONTENT / "bundles" / (name + ".vexbundle")).write_bytes(data)
    return digest, round(len(data) / 1024, 1)


def main():
    table = json.dumps(TABLE, separators=(",", ":"))
    digests = {
        "JSON": write("JSON", {"texts": {"ZombieMatchBaseData": table}}),
        "Zombie": write("Zombie", {"texts": {}, "templates": {k: {"base": b} for k, b in KINDS.items()}}),
    }
    list_path = CONTENT / "titledata" / "AssetBundles_New.json"
    listing = json.loads(list_path.read_text())
    for entry in listing["listAssetBundle"]:
        digest, size = digests[entry["name"]]
        entry["sha256"] = digest
        entry["version"] = VERSION
        entry["fileSize"] = max(size, 0.1)
    list_path.write_text(json.dumps(listing, indent=2) + "\n")


if __name__ == "__main__":
    main()
