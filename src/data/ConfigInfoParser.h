#pragma once
// Reads a "config" row (the twelve columns in table order) into a ConfigInfo.
#include "data/DataParser.h"

class ConfigInfoParser : public DataParser {
public:
    stage::Ref* parse(SQLite::Statement& statement) override;
};
