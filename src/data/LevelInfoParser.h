#pragma once
// Reads a "levels" row (the eight columns in table order) into a LevelInfo.
#include "data/DataParser.h"

class LevelInfoParser : public DataParser {
public:
    stage::Ref* parse(SQLite::Statement& statement) override;
};
