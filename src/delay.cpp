#include "delay.h"

#include "platform.h"

namespace {
uint32_t generator_state;
}

int32_t clock_now() { return clock_reading(calendar_seconds()); }

uint32_t name_weight(const char* seed_name)
{
    uint32_t weight = 0;
    for (uint32_t i = 0; seed_name[i] != '\0'; ++i) {
        // Bytes of 0x80 and above count as negative, whatever char's signedness.
        const auto byte = static_cast<unsigned char>(seed_name[i]);
        const uint32_t value = byte < 0x80u ? byte : byte - 256u;
        weight += i * value;
    }
    return weight;
}

void generator_seed(uint32_t value) { generator_state = value; }

uint32_t generator_next()
{
    // The one formula of a draw, the planner's too.
    const uint32_t draw = first_draw(generator_state);
    generator_state = generator_step(generator_state);
    return draw;
}

uint32_t draw_delay(const char* seed_name, uint32_t lower, uint32_t upper, clock_reader read_clock)
{
    const uint32_t weight = name_weight(seed_name);
    const int32_t first_reading = read_clock();
    const int32_t second_reading = read_clock();
    generator_seed(draw_seed(weight, clock_mix(first_reading, second_reading)));
    return pick_delay(generator_next(), lower, upper);
}
