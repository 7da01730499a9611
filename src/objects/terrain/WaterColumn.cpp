/*
 * Builds a spring already at rest, with its height equal to restHeight.
 */
#include "objects/terrain/WaterColumn.h"

WaterColumn* WaterColumn::create(float restHeight)
{
    auto* column = new WaterColumn();
    column->_height = restHeight;
    column->_restHeight = restHeight;
    column->autorelease();
    return column;
}
