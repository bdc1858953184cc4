#pragma once

namespace engine::tween {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// The eased fraction for t in 0..1 (0 at 0, 1 at 1; Back and Elastic overshoot).
float Evaluate(Ease ease, float t);

// Critically damped approach of `current` to `target`, taking about
// `smooth_time` seconds; `velocity` carries the state between calls.
float SmoothDamp(float current, float target, float& velocity, float smooth_time, float dt,
                 float max_speed = 1e30f);

}  // namespace engine::tween
