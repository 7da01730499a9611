/*
 * Holds plain values in memory: create fills them all at once, the setters change them one at a
 * time, and nothing here writes to a database. The setters check nothing, so a negative quantity
 * or price is kept as given.
 */
#pragma once
// One pack offered in the shop, as the shop catalog describes it (not stored):
// what it adds to which item, its store ids and its prices.
#include <string>

#include "engine/core/Ref.h"

class ShopItemPrice : public stage::Ref {
public:
    // The parameter order is not the field order: catTag comes after the three store ids, and the
    // prices run coin, gem, money. Neighbouring parameters share a type, so two swapped strings or
    // prices still compile.
    static ShopItemPrice* create(const std::string& name, const std::string& itemTag, const std::string& icon,
                                 const std::string& iapIos, const std::string& iapAndroid,
                                 const std::string& iapWinphone, const std::string& catTag, int quantity,
                                 float coinPrice, float gemPrice, float moneyPrice, const std::string& description);

    ShopItemPrice() = default;
    // Always succeeds; create runs it before the fields are filled.
    bool init();

    // The string getters return references into the pack: they end with it and show the new text
    // after a later set.
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getItemTag() const { return _itemTag; }
    void setItemTag(const std::string& tag) { _itemTag = tag; }
    const std::string& getCatTag() const { return _catTag; }
    void setCatTag(const std::string& tag) { _catTag = tag; }
    const std::string& getIcon() const { return _icon; }
    void setIcon(const std::string& icon) { _icon = icon; }
    const std::string& getIapIos() const { return _iapIos; }
    void setIapIos(const std::string& id) { _iapIos = id; }
    const std::string& getIapAndroid() const { return _iapAndroid; }
    void setIapAndroid(const std::string& id) { _iapAndroid = id; }
    const std::string& getIapWinphone() const { return _iapWinphone; }
    void setIapWinphone(const std::string& id) { _iapWinphone = id; }
    const std::string& getDescription() const { return _description; }
    void setDescription(const std::string& description) { _description = description; }
    int getQuantity() const { return _quantity; }
    void setQuantity(int quantity) { _quantity = quantity; }
    float getCoinPrice() const { return _coinPrice; }
    void setCoinPrice(float price) { _coinPrice = price; }
    float getGemPrice() const { return _gemPrice; }
    void setGemPrice(float price) { _gemPrice = price; }
    float getMoneyPrice() const { return _moneyPrice; }
    void setMoneyPrice(float price) { _moneyPrice = price; }

private:
    std::string _name;
    std::string _itemTag;
    std::string _catTag;
    std::string _icon;
    std::string _iapIos;
    std::string _iapAndroid;
    std::string _iapWinphone;
    std::string _description;
    // These defaults last only for a pack made by the constructor alone: one piece, all prices
    // zero. create overwrites them with its arguments.
    int _quantity = 1;
    float _coinPrice = 0.0f;
    float _gemPrice = 0.0f;
    float _moneyPrice = 0.0f;
};
