/*
 * Builds an autoreleased download entry that starts out neither downloading nor downloaded; an
 * entry whose init fails is deleted and null returned.
 */
#include "social/ImageQueue.h"

ImageQueue* ImageQueue::create(const std::string& url, const std::string& messageId, const stage::Size& dimension)
{
    auto* entry = new ImageQueue();
    entry->_url = url;
    entry->_messageId = messageId;
    entry->_dimension = dimension;
    if (!entry->init()) {
        delete entry;
        return nullptr;
    }
    entry->autorelease();
    return entry;
}

bool ImageQueue::init()
{
    _downloading = false;
    _downloaded = false;
    return true;
}
