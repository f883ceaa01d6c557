// The ride-hailing car and the truck: one panel's rules over two sets of data, and the two panels.
#pragma once

#include <cstdint>

#include "core/ActivityPanel.hpp"
#include "core/game_state.hpp"

namespace dl {

// What tells the car panel from the truck panel: its state, keys, rows of all_data and texts.
struct VehicleKind {
  const char* panelClass;           // "UI_Car"
  const char* pressHandler;         // the list items' operation: "btnCar"
  std::int32_t workKind;            // WORK_CAR
  std::int32_t GameState::*state;   // 0 none, 1 at hand, 2 rented out
  std::int32_t GameState::*employ;  // 1 while rented out
  int priceRow;
  int powerRow;
  int leastRow;  // smallest earnings of a day's driving
  int mostRow;
  int video;  // the video kind of the bonus
  const char* title;
  const char* driveName;     // item 0
  const char* needVehicle;   // item 0 without a vehicle
  const char* takeBackName;  // item 1 while rented out
  const char* takeBackNote;
  const char* rentOutName;    // item 1 otherwise
  const char* rentedRefusal;  // driving while rented out
  const char* buySuffix;      // after the price in the purchase question
  const char* driveStory;
  const char* rentQuestion;
  const char* takeBackQuestion;
  const char* bought;
  const char* rentedOut;
  const char* takenBack;
};

// Buy the vehicle once; then drive it for a day's earnings, or rent it out for a nightly rent.
class VehiclePanel : public ActivityPanel {
 public:
  VehiclePanel(App& app, Node& node, const VehicleKind& kind);

  void refrushUI() override;
  void btnVehicle(int index);
  // The video was watched: the day's earnings once more (bs - 1) times, for the last drive only.
  void getVideo(std::int32_t bs);

  std::int32_t select_index = 0;
  std::int32_t get_money = 0;

 private:
  void onOpen() override;
  std::int32_t vehicleState() const;
  std::int32_t row(int r) const;
  void drive();
  void offerPurchase();
  void askRental();
  void buy();
  void confirmRental();
  void setState(std::int32_t state);

  const VehicleKind& kind_;
  Node& ui_info0;
  Node& ui_info1;
  Node& ui_info2;
  Node& info0_txt;
  Node& info0_txt_info;
  Node& txt_info1;
  Node& info2_txt_info;
  Node& btn_no_txt;
  VideoBonus bonus_;
};

// The list items press btnCar and btnTruck, bound by name to btnVehicle.
class UI_Car : public VehiclePanel {
 public:
  UI_Car(App& app, Node& node);
};

class UI_Truck : public VehiclePanel {
 public:
  UI_Truck(App& app, Node& node);
};

}  // namespace dl
