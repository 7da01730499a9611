#pragma once
// Reads a "player" row (the twelve columns in table order) into a PlayerInfo.
#include "data/DataParser.h"

class PlayerInfoParser : public DataParser {
public:
    stage::Ref* parse(SQLite::Statement& statement) override;
};
