#!/usr/bin/env bash
# A stand-in for the program that shows an error box at start-up and then waits for the operator, as the real one
# does when an exception escapes its start-up: the smoke test must fail on it.
echo 'Message box "Duzozar": start-up failed' >&2
sleep 10
