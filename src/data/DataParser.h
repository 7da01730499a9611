#pragma once
// Turns the current row of a stepped statement into a record. One concrete
// parser per record class; a parser is a small object made on the caller's
// stack for one query.
namespace SQLite {
class Statement;
}
namespace stage {
class Ref;
}

class DataParser {
public:
    virtual ~DataParser();
    // A new autoreleased record read from the row, or null to skip the row.
    // Columns are read by position, the first one at index 0.
    virtual stage::Ref* parse(SQLite::Statement& statement) = 0;
};
