# Sung pitch of stretches of a WAV file: Praat's autocorrelation tracker (To
# Pitch (ac), 10 ms steps), the median f0 over the voiced frames of each
# stretch. Reads the stretches from a table with the header "label start end"
# (seconds) and prints "label f0" per stretch (0 when no frame is voiced).
#   praat --run pitch.praat ABS.wav ABS_STRETCHES.txt FLOOR CEILING
form Pitch
    sentence wav /tmp/x.wav
    sentence stretches /tmp/x.txt
    real floor 75
    real ceiling 900
endform
sound = Read from file: wav$
pitch = To Pitch (ac): 0.01, floor, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, ceiling
table = Read Table from whitespace-separated file: stretches$
n = Get number of rows
for i to n
    selectObject: table
    label$ = Get value: i, "label"
    t1 = Get value: i, "start"
    t2 = Get value: i, "end"
    selectObject: pitch
    f0 = Get quantile: t1, t2, 0.5, "Hertz"
    if f0 = undefined
        f0 = 0
    endif
    appendInfoLine: label$, " ", fixed$(f0, 2)
endfor
