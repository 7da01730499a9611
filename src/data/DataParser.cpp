/*
 * Defines the row parsers' virtual destructor once, outside the header.
 */
#include "data/DataParser.h"

DataParser::~DataParser() = default;
