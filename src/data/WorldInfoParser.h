#pragma once
// Reads a "worlds" row (id, content_width, unlocked, ask_friends) into a WorldInfo.
#include "data/DataParser.h"

class WorldInfoParser : public DataParser {
public:
    stage::Ref* parse(SQLite::Statement& statement) override;
};
