-- The read-only catalogue of "Quorlane.data": the centrifuge models the program knows, their
-- rotors and buckets, and per allowed combination what a product may set and within which
-- range.  The program never writes these rows; it reads them on every lookup.
--
-- Device types.  The ids are load-bearing: the product window's set-value rules and the
-- device error texts are chosen by device type id.
--   1, 2    Velocor K2, Tarvex X    fieldbus, single step, slow start and stop always on
--   3, 4    Velocor K4, Velocor K7  fieldbus, single step, start delay and delta temperature
--   5, 6    Tarvex S, Tarvex L      fieldbus, single step, slow start/stop, ACE, brake-off
--   7, 8    Orvane 40, Orvane 60    network, step runs, slow start and stop always on
--   9-12, 15, 16  Meridane 200 to 600R  network, step runs, slow start/stop by emulation type
--   13, 14  Orvane K4, Orvane K7    network, single step with delay and delta temperature
-- INTERFACE_CONFIG is the type digit a fieldbus scan reports; 0 marks a network type.  A scan
-- names only the digits 1, 3, 5, 6, 7 and 8, so the six fieldbus types use exactly these,
-- one each.  The virtual Velocor answers "k6" and a scan's unknown type is taken for the
-- type with digit 6, so 6 is the Velocor K4.  The six fieldbus types are the six models that
-- the old product and instrument files name; the Tarvex M shares the K2's windows and
-- configuration but has no type of its own.
-- WINDOW_STYLE: fieldbus windows are chosen by the configuration name, so 1 to 3 only mirror
-- that choice (1 VK2, 2 VK4, 3 TarvexS); network windows are chosen by it: 4 Orvane,
-- 5 Meridane.
--
-- Device configurations.  Every setup type of a fieldbus device type refers to the same
-- configuration, because the fieldbus start reads the configuration of a device's first setup
-- type and the device windows are chosen by its name ("Velocor K2/Tarvex M", "Velocor
-- K4/Velocor K7", "Tarvex S/Tarvex L").  Flags:
--   - SLOW_START/SLOW_STOP are 0 where the slow start and stop are always on (the product
--     window then shows plain acceleration and braking inputs and stores the flags as 1);
--     1 for the Tarvex S and L and for the Meridane emulating a Tarvex (emulation types 3, 4).
--   - TIME_IN_SECONDS: the K2 and the Tarvex models count run time and delay in seconds,
--     the K4 and K7 in minutes (the virtual Velocor too); network devices take seconds.
--   - RUN_DELAY and DELTA_TEMP only for the K4/K7 and their network versions; BRAKE_OFF and
--     ACE_TIMING for the Tarvex S/L and the step-run network models (ACE only where a Tarvex
--     is emulated, or on the Orvane 40/60); AT_SPEED_TIMER only on network step-run models.
--   - UNDER_TEMP and OVER_TEMP are 0 throughout: no product stores those two monitored.
--   - HIGHRES_RADIUS is 0: every device reports its radius in millimetres.
--   - AUTO_ROTOR_ID: the K2 and the Tarvex models identify their rotor; the K4/K7 do not
--     (the virtual Velocor reports no rotor identification), so their rotor check compares
--     the bucket identification with the setup type's ROTOR_IDENTIFIER.
--   - SHARED_DISPLAY: the K4/K7 have a two-line display; the K2 and Tarvex models show both
--     texts on one line.
--   - QC_RUN: fieldbus devices report quality-control runs; network devices do not.
--   - MAX_SETTINGS_STEPS: 1 for single-step models, 30 (the most a step run may have) for
--     step-run models.
-- The product window asks for the configuration with device and emulation type only, so all
-- setup types of one device and emulation type share one configuration.
--
-- Emulation types 1 to 4 are the profile sets a Meridane can emulate; a product sends
-- id - 1 as its profile set.  1 and 2 (Velocor profiles) keep slow start and stop on, 3 and 4
-- (Tarvex profiles) let the product switch them.  Only the Meridane types have emulation types.
--
-- Rotors and buckets carry the names of the old files' setup codes (rotors "3149" to
-- "3163" and "RX-A1" to "RX-E5", buckets "8205" to "8223").  The default setup of old
-- product files is Velocor K4 with rotor "3149" and bucket "8205", which is also the first
-- setup type of the Velocor K4 and what the virtual Velocor reports.  A rotor without bucket
-- (the K2's bucketless rotors, the Tarvex rotors) has setup types with BUCKETTYPE_ID 0.  A
-- rotor offers the same buckets on every device type that uses it, because the product
-- window lists a rotor's buckets without regard to the device.
--
-- Setup types:
--   - ROTOR_IDENTIFIER is unique: network devices receive it as the rotor type id, and the
--     fieldbus road finds a rotor by the bucket identification a device reports.  The
--     K4 reports the bucket's number (the virtual Velocor reports 8205), the K7 the bucket's
--     number + 600; the other models report codes of their own.
--   - ROTOR_RADIUS in millimetres; rotor "3149" has 297 mm, as the virtual Velocor.
--   - PROFILE_DATA: one speed-profile file per setup type in the program's Profiles folder;
--     fieldbus combinations have the binary ".prf" record files, network combinations the
--     JSON ".json" files.
--
-- Settings limits: one row per behaviour group above (the Orvane K4/K7 share the K4/K7 row).
-- Run times in seconds (K4/K7: whole minutes, up to the device's 5940); delay in the
-- device's unit; ACE limits packed as the products store them (mantissa x 100 in the high
-- 16 bits, exponent in the low 16 bits: 1.00e00 = 6553600, 9.99e09 = 65470473).  A value a
-- combination does not support has the range 0 to 0, since the product window stores such
-- values at their minimum.  Network step runs may end without braking: deceleration from 0.

INSERT INTO [DEVICE_TYPES] ([ID], [NAME], [INTERFACE_CONFIG], [WINDOW_STYLE], [PICTURE]) VALUES
  (1, 'Velocor K2', 1, 1, ''),
  (2, 'Tarvex X', 3, 1, ''),
  (3, 'Velocor K4', 6, 2, ''),
  (4, 'Velocor K7', 5, 2, ''),
  (5, 'Tarvex S', 7, 3, ''),
  (6, 'Tarvex L', 8, 3, ''),
  (7, 'Orvane 40', 0, 4, ''),
  (8, 'Orvane 60', 0, 4, ''),
  (9, 'Meridane 200', 0, 5, ''),
  (10, 'Meridane 200R', 0, 5, ''),
  (11, 'Meridane 400', 0, 5, ''),
  (12, 'Meridane 400R', 0, 5, ''),
  (13, 'Orvane K4', 0, 4, ''),
  (14, 'Orvane K7', 0, 4, ''),
  (15, 'Meridane 600', 0, 5, ''),
  (16, 'Meridane 600R', 0, 5, '');

INSERT INTO [EMULATION_TYPES] ([ID], [NAME]) VALUES
  (1, 'Velocor K2'),
  (2, 'Velocor K4'),
  (3, 'Tarvex S'),
  (4, 'Tarvex L');

-- ROTOR_CODE is the number an identifying device reports for the rotor.
INSERT INTO [ROTOR_TYPES] ([ID], [NAME], [ORDER_NUMBER], [ROTOR_CODE], [CONTAINER_COUNT], [PICTURE]) VALUES
  (1, '3149', '75003149', 8, 6, ''),
  (2, '3151', '75003151', 1, 4, ''),
  (3, '3153', '75003153', 2, 4, ''),
  (4, '3155', '75003155', 3, 6, ''),
  (5, '3157', '75003157', 4, 4, ''),
  (6, '3159', '75003159', 5, 6, ''),
  (7, '3161', '75003161', 6, 6, ''),
  (8, '3163', '75003163', 7, 8, ''),
  (9, 'RX-A1', '7610-001', 11, 6, ''),
  (10, 'RX-B2', '7610-002', 12, 6, ''),
  (11, 'RX-C3', '7610-003', 13, 8, ''),
  (12, 'RX-D4', '7610-004', 14, 8, ''),
  (13, 'RX-E5', '7610-005', 15, 12, ''),
  (14, '3249', '75003249', 21, 6, ''),
  (15, '4106', '77004106', 31, 6, ''),
  (16, '4108', '77004108', 32, 8, ''),
  (17, '5204', '78005204', 41, 4, ''),
  (18, '5206', '78005206', 42, 6, ''),
  (19, '5208', '78005208', 43, 8, '');

INSERT INTO [BUCKET_TYPES] ([ID], [NAME], [ORDER_NUMBER], [SAMPLE_COUNT], [PICTURE]) VALUES
  (1, '8205', '75008205', 2, ''),
  (2, '8207', '75008207', 2, ''),
  (3, '8209', '75008209', 1, ''),
  (4, '8211', '75008211', 2, ''),
  (5, '8213', '75008213', 1, ''),
  (6, '8215', '75008215', 2, ''),
  (7, '8217', '75008217', 2, ''),
  (8, '8219', '75008219', 1, ''),
  (9, '8221', '75008221', 2, ''),
  (10, '8223', '75008223', 2, ''),
  (11, '8305', '75008305', 2, ''),
  (12, '8313', '75008313', 1, ''),
  (13, '8405', '77008405', 2, ''),
  (14, '8407', '77008407', 1, ''),
  (15, '8504', '78008504', 2, ''),
  (16, '8506', '78008506', 2, ''),
  (17, '8508', '78008508', 2, '');

INSERT INTO [DEVICE_CONFIGURATIONS] ([ID], [NAME], [SLOW_START], [SLOW_STOP], [BRAKE_OFF], [ACE_TIMING],
    [AT_SPEED_TIMER], [TIME_IN_SECONDS], [RUN_DELAY], [DELTA_TEMP], [UNDER_TEMP], [OVER_TEMP],
    [HIGHRES_RADIUS], [AUTO_ROTOR_ID], [SHARED_DISPLAY], [QC_RUN], [MAX_SETTINGS_STEPS]) VALUES
  (1, 'Velocor K2/Tarvex M',        0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1),
  (2, 'Velocor K4/Velocor K7',      0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1),
  (3, 'Tarvex S/Tarvex L',          1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1),
  (4, 'Orvane 40/Orvane 60',        0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 30),
  (5, 'Orvane K4/Orvane K7',        0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1),
  (6, 'Meridane Velocor-Emulation', 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 30),
  (7, 'Meridane Tarvex-Emulation',  1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 30);

INSERT INTO [SETTINGS_LIMITS] ([ID], [MIN_BSL], [MAX_BSL], [MIN_BRK], [MAX_BRK], [MIN_RPM], [MAX_RPM],
    [MIN_RCF], [MAX_RCF], [MIN_TIM], [MAX_TIM], [MIN_ACE], [MAX_ACE], [MIN_TMP], [MAX_TMP],
    [MIN_DEL], [MAX_DEL], [MIN_DLT], [MAX_DLT], [MIN_OTP], [MAX_OTP], [MIN_UTP], [MAX_UTP],
    [MIN_BOS], [MAX_BOS]) VALUES
  -- Velocor K2, Tarvex X
  (1, 1, 9, 1, 9, 300, 4500, 20, 6300, 10, 5940, 0, 0, -20, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  -- Velocor K4, K7 and Orvane K4, K7: 300 to 5050 rpm at 297 mm are 30 to 8468 xg
  (2, 1, 9, 1, 9, 300, 5050, 30, 8470, 60, 356400, 0, 0, -20, 40, 0, 5940, 0, 40, 0, 0, 0, 0, 0, 0),
  -- Tarvex S, L
  (3, 1, 9, 1, 9, 300, 5000, 15, 7400, 10, 5940, 6553600, 65470473, -20, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2000),
  -- Orvane 40, 60
  (4, 1, 9, 0, 9, 100, 5500, 10, 9000, 10, 359999, 6553600, 65470473, -20, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3000),
  -- Meridane
  (5, 1, 9, 0, 9, 100, 6000, 10, 12000, 10, 359999, 6553600, 65470473, -20, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3000);

-- The first setup type of a device type is its default: a setup with only the device type
-- set matches it.
INSERT INTO [SETUP_TYPES] ([ID], [DEVICETYPE_ID], [EMULATIONTYPE_ID], [ROTORTYPE_ID], [BUCKETTYPE_ID],
    [CONFIGURATION_ID], [SETTINGS_LIMITS_ID], [ROTOR_IDENTIFIER], [ROTOR_RADIUS], [PROFILE_DATA]) VALUES
  -- Velocor K2
  (1, 1, 0, 2, 0, 1, 1, 2101, 180, 'VK2_3151.prf'),
  (2, 1, 0, 3, 0, 1, 1, 2102, 196, 'VK2_3153.prf'),
  (3, 1, 0, 4, 0, 1, 1, 2103, 210, 'VK2_3155.prf'),
  (4, 1, 0, 5, 2, 1, 1, 2104, 236, 'VK2_3157_8207.prf'),
  (5, 1, 0, 5, 3, 1, 1, 2105, 236, 'VK2_3157_8209.prf'),
  (6, 1, 0, 6, 4, 1, 1, 2106, 250, 'VK2_3159_8211.prf'),
  (7, 1, 0, 6, 2, 1, 1, 2107, 250, 'VK2_3159_8207.prf'),
  (8, 1, 0, 6, 3, 1, 1, 2108, 250, 'VK2_3159_8209.prf'),
  (9, 1, 0, 7, 0, 1, 1, 2109, 268, 'VK2_3161.prf'),
  (10, 1, 0, 8, 0, 1, 1, 2110, 280, 'VK2_3163.prf'),
  -- Tarvex X
  (11, 2, 0, 13, 0, 1, 1, 2201, 290, 'TVX_RX-E5.prf'),
  -- Velocor K4
  (12, 3, 0, 1, 1, 2, 2, 8205, 297, 'VK4_3149_8205.prf'),
  (13, 3, 0, 1, 5, 2, 2, 8213, 297, 'VK4_3149_8213.prf'),
  (14, 3, 0, 1, 6, 2, 2, 8215, 297, 'VK4_3149_8215.prf'),
  (15, 3, 0, 1, 7, 2, 2, 8217, 297, 'VK4_3149_8217.prf'),
  (16, 3, 0, 1, 8, 2, 2, 8219, 297, 'VK4_3149_8219.prf'),
  (17, 3, 0, 1, 9, 2, 2, 8221, 297, 'VK4_3149_8221.prf'),
  (18, 3, 0, 1, 10, 2, 2, 8223, 297, 'VK4_3149_8223.prf'),
  -- Velocor K7
  (19, 4, 0, 1, 1, 2, 2, 8805, 297, 'VK7_3149_8205.prf'),
  (20, 4, 0, 1, 5, 2, 2, 8813, 297, 'VK7_3149_8213.prf'),
  (21, 4, 0, 1, 6, 2, 2, 8815, 297, 'VK7_3149_8215.prf'),
  (22, 4, 0, 1, 7, 2, 2, 8817, 297, 'VK7_3149_8217.prf'),
  (23, 4, 0, 1, 8, 2, 2, 8819, 297, 'VK7_3149_8219.prf'),
  (24, 4, 0, 1, 9, 2, 2, 8821, 297, 'VK7_3149_8221.prf'),
  (25, 4, 0, 1, 10, 2, 2, 8823, 297, 'VK7_3149_8223.prf'),
  -- Tarvex S
  (26, 5, 0, 9, 0, 3, 3, 2301, 175, 'TVS_RX-A1.prf'),
  (27, 5, 0, 10, 0, 3, 3, 2302, 205, 'TVS_RX-B2.prf'),
  (28, 5, 0, 11, 0, 3, 3, 2303, 232, 'TVS_RX-C3.prf'),
  -- Tarvex L
  (29, 6, 0, 12, 0, 3, 3, 2401, 262, 'TVL_RX-D4.prf'),
  -- Orvane 40, Orvane 60
  (30, 7, 0, 15, 13, 4, 4, 4101, 265, 'OR40_4106_8405.json'),
  (31, 7, 0, 15, 14, 4, 4, 4102, 265, 'OR40_4106_8407.json'),
  (32, 8, 0, 16, 13, 4, 4, 4103, 285, 'OR60_4108_8405.json'),
  (33, 8, 0, 16, 14, 4, 4, 4104, 285, 'OR60_4108_8407.json'),
  -- Meridane 200, 200R
  (34, 9, 1, 17, 15, 6, 5, 5101, 240, 'ME200_E1_5204_8504.json'),
  (35, 9, 2, 17, 15, 6, 5, 5102, 240, 'ME200_E2_5204_8504.json'),
  (36, 9, 3, 17, 15, 7, 5, 5103, 240, 'ME200_E3_5204_8504.json'),
  (37, 9, 4, 17, 15, 7, 5, 5104, 240, 'ME200_E4_5204_8504.json'),
  (38, 10, 1, 17, 15, 6, 5, 5105, 240, 'ME200R_E1_5204_8504.json'),
  (39, 10, 2, 17, 15, 6, 5, 5106, 240, 'ME200R_E2_5204_8504.json'),
  (40, 10, 3, 17, 15, 7, 5, 5107, 240, 'ME200R_E3_5204_8504.json'),
  (41, 10, 4, 17, 15, 7, 5, 5108, 240, 'ME200R_E4_5204_8504.json'),
  -- Meridane 400, 400R
  (42, 11, 1, 18, 16, 6, 5, 5109, 270, 'ME400_E1_5206_8506.json'),
  (43, 11, 2, 18, 16, 6, 5, 5110, 270, 'ME400_E2_5206_8506.json'),
  (44, 11, 3, 18, 16, 7, 5, 5111, 270, 'ME400_E3_5206_8506.json'),
  (45, 11, 4, 18, 16, 7, 5, 5112, 270, 'ME400_E4_5206_8506.json'),
  (46, 12, 1, 18, 16, 6, 5, 5113, 270, 'ME400R_E1_5206_8506.json'),
  (47, 12, 2, 18, 16, 6, 5, 5114, 270, 'ME400R_E2_5206_8506.json'),
  (48, 12, 3, 18, 16, 7, 5, 5115, 270, 'ME400R_E3_5206_8506.json'),
  (49, 12, 4, 18, 16, 7, 5, 5116, 270, 'ME400R_E4_5206_8506.json'),
  -- Orvane K4, Orvane K7
  (50, 13, 0, 14, 11, 5, 2, 3201, 297, 'ORK4_3249_8305.json'),
  (51, 13, 0, 14, 12, 5, 2, 3202, 297, 'ORK4_3249_8313.json'),
  (52, 14, 0, 14, 11, 5, 2, 3203, 297, 'ORK7_3249_8305.json'),
  (53, 14, 0, 14, 12, 5, 2, 3204, 297, 'ORK7_3249_8313.json'),
  -- Meridane 600, 600R
  (54, 15, 1, 19, 17, 6, 5, 5117, 300, 'ME600_E1_5208_8508.json'),
  (55, 15, 2, 19, 17, 6, 5, 5118, 300, 'ME600_E2_5208_8508.json'),
  (56, 15, 3, 19, 17, 7, 5, 5119, 300, 'ME600_E3_5208_8508.json'),
  (57, 15, 4, 19, 17, 7, 5, 5120, 300, 'ME600_E4_5208_8508.json'),
  (58, 16, 1, 19, 17, 6, 5, 5121, 300, 'ME600R_E1_5208_8508.json'),
  (59, 16, 2, 19, 17, 6, 5, 5122, 300, 'ME600R_E2_5208_8508.json'),
  (60, 16, 3, 19, 17, 7, 5, 5123, 300, 'ME600R_E3_5208_8508.json'),
  (61, 16, 4, 19, 17, 7, 5, 5124, 300, 'ME600R_E4_5208_8508.json');
