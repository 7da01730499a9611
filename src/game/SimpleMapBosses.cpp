// The level's boss and traps as the map sees them: breaking free of a web by
// taps, a later boss jumping at a marker toward a hero above it, and the boss
// section of the state file.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "game/SimpleMap.h"
#include "objects/enemies/BrakkLaoDaiBoss.h"
#include "objects/enemies/LongXayDa.h"
#include "objects/player/Player.h"

using namespace stage;

void SimpleMap::countToUnBindingWed()
{
    if (!_player || !_player->getIsBindingWed()) return;
    ++_webTaps;
    // A web asking for no taps lets go at the first one.
    if (static_cast<float>(_webTaps) < _player->getTimeWebBinding()) return;
    _webTaps = 0;
    _player->setUnBindingWed();
}

void SimpleMap::bossMeetsJumpMarker(GameObject* object)
{
    auto* boss = dynamic_cast<BrakkLaoDaiBoss*>(object);
    if (!boss || boss->getIsDeath() || boss->getIsBusy()) return;
    if (boss->playerIsAbove()) boss->jump();
}

LongXayDa* SimpleMap::findBoss() const
{
    for (GameObject* object : _enemies) {
        if (!isBossType(object->getObjectType())) continue;
        if (auto* boss = dynamic_cast<LongXayDa*>(object)) return boss;
    }
    return nullptr;
}

std::string SimpleMap::getBossStateJson() const
{
    LongXayDa* boss = findBoss();
    if (!boss) return "null";
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("type");
    out.Int(boss->getObjectType());
    out.Key("hp");
    out.Int(boss->getHitPoints());
    out.Key("state");
    const std::string state = boss->getStateName();
    out.String(state.c_str());
    out.EndObject();
    return buffer.GetString();
}
