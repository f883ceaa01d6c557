// The rows of the general numbers (all_data.csv), by what each one means.
#pragma once

namespace dl::gen {

// Gives names to row numbers, so that rules need not carry bare indexes. A constant is a position
// and not the figure itself: car_price is 21 because the price stands on row 21. The numbers must
// move together with the table's rows, since a shifted row would still compile and quietly yield
// another figure.
inline constexpr int stall_fee = 0;
inline constexpr int stall_power = 1;
inline constexpr int stall_sell_low = 2;  // share of the stock sold, percent: slow, good, busy
inline constexpr int stall_sell_mid = 3;
inline constexpr int stall_sell_high = 4;
// Same order as the shares above, three rows further on: the share on row 2 goes with the chance
// on row 5.
inline constexpr int stall_chance_low = 5;  // chances of those three, percent
inline constexpr int stall_chance_mid = 6;
inline constexpr int stall_chance_high = 7;
inline constexpr int employ_deposit = 8;
inline constexpr int employ_night_least = 9;
inline constexpr int employ_night_most = 10;
inline constexpr int employ_wage = 11;  // shown only; the night charges its own 5000
inline constexpr int station_price = 12;
inline constexpr int rubbish_power = 13;
inline constexpr int station_gain_least = 14;
inline constexpr int station_gain_most = 15;
inline constexpr int station_gain_chance = 16;
inline constexpr int station_loss_least = 17;
inline constexpr int station_loss_most = 18;
// Row 19 has no name here, so the numbering jumps from 18 to 20.
inline constexpr int offer_power = 20;
inline constexpr int car_price = 21;
inline constexpr int car_power = 22;
inline constexpr int car_income_least = 23;
inline constexpr int car_income_most = 24;
inline constexpr int car_rent = 25;
inline constexpr int start_mortgage = 26;
inline constexpr int truck_price = 27;
inline constexpr int truck_power = 28;
inline constexpr int truck_income_least = 29;
inline constexpr int truck_income_most = 30;
inline constexpr int truck_rent = 31;
inline constexpr int loan_principal = 32;
inline constexpr int loan_interest = 33;
inline constexpr int loan_term = 34;
inline constexpr int chase_row_least = 35;
inline constexpr int chase_row_most = 36;
inline constexpr int chase_speed_up_chance = 37;
inline constexpr int chase_slow_down_chance = 38;
inline constexpr int chase_row_distance = 39;
inline constexpr int chase_effect_seconds = 40;
inline constexpr int chase_hero_speed = 41;
inline constexpr int chase_hero_fast = 42;
inline constexpr int chase_hero_slow = 43;
// The son has three base speeds where the hero has one, so his fast and slow rows come after all
// three, at 47 and 48.
inline constexpr int chase_son_speed1 = 44;
inline constexpr int chase_son_speed2 = 45;
inline constexpr int chase_son_speed3 = 46;
inline constexpr int chase_son_fast = 47;
inline constexpr int chase_son_slow = 48;
inline constexpr int chase_catch_distance = 49;

}  // namespace dl::gen
