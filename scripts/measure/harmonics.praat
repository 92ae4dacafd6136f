# Levels of the first harmonics of a steady sung stretch: Praat's long-term
# spectrum (Ltas, 10 Hz bands) of the whole file, the strongest band within
# 3 % of each multiple of f0 (the voice's vibrato and drift move a harmonic
# by a few per cent). Prints "harmonic level_dB" per harmonic.
#   praat --run harmonics.praat ABS.wav F0 COUNT
form Harmonics
    sentence wav /tmp/x.wav
    real f0 220
    integer count 10
endform
sound = Read from file: wav$
ltas = To Ltas: 10
for k to count
    f = k * f0
    level = Get maximum: f * 0.97, f * 1.03, "None"
    appendInfoLine: k, " ", fixed$(level, 1)
endfor
